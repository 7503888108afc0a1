// The command line as Windows keeps it, in wide characters, turned into UTF-8.
#include "host/host_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "host/windows/wide_text.h"

// The C run-time would otherwise expand wildcards in the arguments before
// main; prodisk expands them itself, the same way on every host.
extern "C" {
int _dowildcard = 0;
}

std::vector<std::string> host_command_line(int argc, char** argv) {
  std::vector<std::string> words;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    for (int i = 0; i < argc; ++i) words.emplace_back(argv[i] != nullptr ? argv[i] : "");
    return words;
  }
  for (int i = 0; i < count; ++i) words.push_back(utf8_from_wide(wide[i], wcslen(wide[i])));
  LocalFree(wide);
  return words;
}
