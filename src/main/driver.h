// The program driver: banner, usage check, "-V" flag, parsing, and the one
// command of the run with its progress line. Returns the process exit code.
// "--help", "-h" or "help" alone prints the usage text, "--version" alone the
// banner line; both end with 0.
#pragma once

#include "main/exit_codes.h"

int run_prodisk(int word_count, const char* const* words);
