// The command line: its words into a Param by the command table, the
// CREATEVOLUME size rule and the usage text.
#pragma once

#include <memory>
#include <string>

#include "main/param.h"

// The options a command line may end with, "-V" and "--json", in either order
// and any letter case; `count` is how many of the last words they took.
struct trailing_options {
  int verbose = 0;
  int json = 0;
  int count = 0;
};
trailing_options take_trailing_options(int word_count, const char* const* words);

void print_usage(const char* program_name);

// `word_count` excludes a trailing "-V" the driver has already taken off.
// Returns nullptr after printing the usage text or an error message.
std::unique_ptr<Param> parse_command_line(int word_count, const char* const* words);

// Kilobytes from a size word such as 800KB, 5MB or 32mb (digits, then KB or MB);
// 0 when it is not acceptable.
int convert_volume_size(const std::string& word);
