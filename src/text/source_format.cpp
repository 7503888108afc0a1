#include "text/source_format.h"

#include <cstdio>

int indent_file(const std::string&) {
  std::printf("  INDENTFILE is not available yet.\n");
  return 1;
}
int outdent_file(const std::string&) {
  std::printf("  OUTDENTFILE is not available yet.\n");
  return 1;
}
