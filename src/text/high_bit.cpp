#include "text/high_bit.h"

#include <cstdio>

int clear_high_bit(const std::string&) {
  std::printf("  CLEARHIGHBIT is not available yet.\n");
  return 1;
}
int set_high_bit(const std::string&) {
  std::printf("  SETHIGHBIT is not available yet.\n");
  return 1;
}
