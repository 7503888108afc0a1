// The command table: keywords, their exact word counts and arguments, the
// CREATEVOLUME size rule and the usage text.
#pragma once

#include <memory>
#include <string>

inline constexpr int action_catalog = 10;
inline constexpr int action_check_volume = 11;
inline constexpr int action_extract_file = 20;
inline constexpr int action_extract_folder = 21;
inline constexpr int action_extract_volume = 22;
inline constexpr int action_rename_file = 30;
inline constexpr int action_rename_folder = 31;
inline constexpr int action_rename_volume = 32;
inline constexpr int action_move_file = 40;
inline constexpr int action_move_folder = 41;
inline constexpr int action_delete_file = 50;
inline constexpr int action_delete_folder = 51;
inline constexpr int action_delete_volume = 52;
inline constexpr int action_add_file = 60;
inline constexpr int action_add_folder = 61;
inline constexpr int action_replace_file = 62;
inline constexpr int action_create_folder = 70;
inline constexpr int action_create_volume = 71;
inline constexpr int action_clear_high_bit = 80;
inline constexpr int action_set_high_bit = 81;
inline constexpr int action_indent_file = 82;
inline constexpr int action_outdent_file = 83;

// The parsed command line. Fields a command does not use stay empty or 0.
struct Param {
  int action = 0;
  std::string image_path;
  std::string prodos_file_path;
  std::string prodos_folder_path;
  std::string output_directory;
  std::string new_file_name;
  std::string new_folder_name;
  std::string new_volume_name;
  std::string file_target_path;
  std::string folder_target_path;
  int volume_size = 0;  // kilobytes, 144..32768
  std::string host_file_path;
  std::string host_folder_path;
  int verbose = 0;
  int json = 0;  // a trailing "--json": CATALOG and CHECKVOLUME print one JSON document
};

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
