// prodisk: a command-line tool for Apple II ProDOS disk images.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "host/host_arguments.h"
#include "host/host_console.h"
#include "main/driver.h"
#include "support/error_report.h"

int main(int argc, char** argv) {
  // Names outside ASCII show on a Windows console as they are.
  utf8_console console;
  int result = 0;
  try {
    // UTF-8 on every host, so that names outside ASCII reach the file calls whole.
    std::vector<std::string> arguments = host_command_line(argc, argv);
    if (arguments.empty()) arguments.emplace_back("prodisk");
    std::vector<const char*> words;
    for (const std::string& argument : arguments) words.push_back(argument.c_str());
    words.push_back(nullptr);
    result = run_prodisk(static_cast<int>(arguments.size()), words.data());
  } catch (const std::bad_alloc&) {
    report_error("  Error : Impossible to allocate memory.\n");
    result = 3;
  }
  // Out before the console gets its code page back.
  std::fflush(stdout);
  return result;
}
