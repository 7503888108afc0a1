// prodisk: a command-line tool for Apple II ProDOS disk images.
#include <cstdio>
#include <new>

#include "main/driver.h"
#include "support/error_report.h"

int main(int argc, char** argv) {
  static const char* const no_name[] = {"prodisk", nullptr};
  const char* const* words = argc > 0 ? argv : no_name;
  int result = 0;
  try {
    result = run_prodisk(argc > 0 ? argc : 1, words);
  } catch (const std::bad_alloc&) {
    report_error("  Error : Impossible to allocate memory.\n");
    result = 3;
  }
  std::fflush(stdout);
  return result;
}
