#include "main/command_line.h"

#include <cstdio>
#include <string_view>

#include "modify/create_volume.h"
#include "support/error_report.h"
#include "support/text_compare.h"

namespace {

// Where each argument word of a command goes.
using param_field = std::string Param::*;

struct command_row {
  const char* keyword;
  int action;
  int word_count;  // program name and keyword included
  param_field arguments[3];
};

const command_row command_table[] = {
    {"CATALOG", action_catalog, 3, {&Param::image_path}},
    {"CHECKVOLUME", action_check_volume, 3, {&Param::image_path}},
    {"EXTRACTFILE", action_extract_file, 5, {&Param::image_path, &Param::prodos_file_path, &Param::output_directory}},
    {"EXTRACTFOLDER", action_extract_folder, 5, {&Param::image_path, &Param::prodos_folder_path, &Param::output_directory}},
    {"EXTRACTVOLUME", action_extract_volume, 4, {&Param::image_path, &Param::output_directory}},
    {"RENAMEFILE", action_rename_file, 5, {&Param::image_path, &Param::prodos_file_path, &Param::new_file_name}},
    {"RENAMEFOLDER", action_rename_folder, 5, {&Param::image_path, &Param::prodos_folder_path, &Param::new_folder_name}},
    {"RENAMEVOLUME", action_rename_volume, 4, {&Param::image_path, &Param::new_volume_name}},
    {"MOVEFILE", action_move_file, 5, {&Param::image_path, &Param::prodos_file_path, &Param::file_target_path}},
    {"MOVEFOLDER", action_move_folder, 5, {&Param::image_path, &Param::prodos_folder_path, &Param::folder_target_path}},
    {"DELETEFILE", action_delete_file, 4, {&Param::image_path, &Param::prodos_file_path}},
    {"DELETEFOLDER", action_delete_folder, 4, {&Param::image_path, &Param::prodos_folder_path}},
    {"DELETEVOLUME", action_delete_volume, 3, {&Param::image_path}},
    {"ADDFILE", action_add_file, 5, {&Param::image_path, &Param::prodos_folder_path, &Param::host_file_path}},
    {"ADDFOLDER", action_add_folder, 5, {&Param::image_path, &Param::prodos_folder_path, &Param::host_folder_path}},
    {"REPLACEFILE", action_replace_file, 5, {&Param::image_path, &Param::prodos_folder_path, &Param::host_file_path}},
    {"CREATEFOLDER", action_create_folder, 4, {&Param::image_path, &Param::prodos_folder_path}},
    // The size word of CREATEVOLUME is converted, not copied (see below).
    {"CREATEVOLUME", action_create_volume, 5, {&Param::image_path, &Param::new_volume_name}},
    {"CLEARHIGHBIT", action_clear_high_bit, 3, {&Param::host_file_path}},
    {"SETHIGHBIT", action_set_high_bit, 3, {&Param::host_file_path}},
    {"INDENTFILE", action_indent_file, 3, {&Param::host_file_path}},
    {"OUTDENTFILE", action_outdent_file, 3, {&Param::host_file_path}},
};

const command_row* find_command(const char* keyword, int word_count) {
  for (const command_row& row : command_table)
    if (row.word_count == word_count && equals_nocase(keyword, row.keyword)) return &row;
  return nullptr;
}

bool is_command_keyword(const char* word) {
  for (const command_row& row : command_table)
    if (equals_nocase(word, row.keyword)) return true;
  return false;
}

constexpr int floppy_volume_kb = 140;
constexpr int smallest_volume_kb = 144;
constexpr int largest_volume_kb = 32768;

}  // namespace

void print_usage(const char* program_name) {
  const char* p = program_name;
  std::printf("Usage : %s COMMAND <param_1> <param_2> <param_3>... [-V] : \n", p);
  std::printf("        ----\n");
  std::printf("        %s CATALOG       <[2mg|hdv|po]_image_path>   [-V]\n", p);
  std::printf("        %s CHECKVOLUME   <[2mg|hdv|po]_image_path>   [-V]\n", p);
  std::printf("        ----\n");
  std::printf("        %s EXTRACTFILE   <[2mg|hdv|po]_image_path>   <prodos_file_path>    <output_directory>\n", p);
  std::printf("        %s EXTRACTFOLDER <[2mg|hdv|po]_image_path>   <prodos_folder_path>  <output_directory>\n", p);
  std::printf("        %s EXTRACTVOLUME <[2mg|hdv|po]_image_path>   <output_directory>\n", p);
  std::printf("        ----\n");
  std::printf("        %s RENAMEFILE    <[2mg|hdv|po]_image_path>   <prodos_file_path>    <new_file_name>\n", p);
  std::printf("        %s RENAMEFOLDER  <[2mg|hdv|po]_image_path>   <prodos_folder_path>  <new_folder_name>\n", p);
  std::printf("        %s RENAMEVOLUME  <[2mg|hdv|po]_image_path>   <new_volume_name>\n", p);
  std::printf("        ----\n");
  std::printf("        %s MOVEFILE      <[2mg|hdv|po]_image_path>   <prodos_file_path>    <target_folder_path>\n", p);
  std::printf("        %s MOVEFOLDER    <[2mg|hdv|po]_image_path>   <prodos_folder_path>  <target_folder_path>\n", p);
  std::printf("        ----\n");
  std::printf("        %s DELETEFILE    <[2mg|hdv|po]_image_path>   <prodos_file_path>\n", p);
  std::printf("        %s DELETEFOLDER  <[2mg|hdv|po]_image_path>   <prodos_folder_path>\n", p);
  std::printf("        %s DELETEVOLUME  <[2mg|hdv|po]_image_path>\n", p);
  std::printf("        ----\n");
  std::printf("        %s ADDFILE       <[2mg|hdv|po]_image_path>   <prodos_folder_path>  <file_path>\n", p);
  std::printf("        Specify a file's type and auxtype by formatting the file name: THING.S16#B30000\n");
  std::printf("        Delimiter must be '#'. Also works with REPLACEFILE, DELETEFILE, etc.\n");
  std::printf("        ----\n");
  std::printf("        %s REPLACEFILE   <[2mg|hdv|po]_image_path>   <prodos_folder_path>  <file_path>\n", p);
  std::printf("        You may also specify a different type/auxtype for the file you intend to replace\n");
  std::printf("        (i.e. by changing the suffix) \n");
  std::printf("        ----\n");
  std::printf("        %s ADDFOLDER     <[2mg|hdv|po]_image_path>   <prodos_folder_path>  <folder_path>\n", p);
  std::printf("        ----\n");
  std::printf("        %s CREATEFOLDER  <[2mg|hdv|po]_image_path>   <prodos_folder_path>\n", p);
  std::printf("        %s CREATEVOLUME  <[2mg|hdv|po]_image_path>   <volume_name>         <volume_size>\n", p);
  std::printf("        ----\n");
  std::printf("        %s CLEARHIGHBIT  <source_file_path>\n", p);
  std::printf("        %s SETHIGHBIT    <source_file_path>\n", p);
  std::printf("        %s INDENTFILE    <source_file_path>\n", p);
  std::printf("        %s OUTDENTFILE   <source_file_path>\n", p);
  std::printf("        ----\n");
}

int convert_volume_size(const std::string& word) {
  // The word is a whole number followed by its unit, KB or MB in any letter case,
  // and nothing else: "1.5MB", "140KBx" or " 800KB" name no size a user can rely on.
  if (word.size() < 3) return 0;
  std::string_view unit = std::string_view(word).substr(word.size() - 2);
  int unit_kb = equals_nocase(unit, "KB") ? 1 : equals_nocase(unit, "MB") ? 1024 : 0;
  if (unit_kb == 0) return 0;
  std::string_view digits = std::string_view(word).substr(0, word.size() - 2);
  long size = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    size = size * 10 + (c - '0');
    if (size > largest_volume_kb) return 0;  // stops before the number can overflow
  }
  size *= unit_kb;
  // 140 KB is the 5.25-inch floppy of the Disk II; otherwise 144 KB is the least.
  if (size != floppy_volume_kb && (size < smallest_volume_kb || size > largest_volume_kb)) return 0;
  return static_cast<int>(size);
}

trailing_options take_trailing_options(int word_count, const char* const* words) {
  trailing_options options;
  // Never the program name or the keyword; each option once.
  while (word_count - options.count > 2) {
    const char* word = words[word_count - options.count - 1];
    if (!options.verbose && equals_nocase(word, "-V")) {
      options.verbose = 1;
    } else if (!options.json && equals_nocase(word, "--json")) {
      options.json = 1;
    } else {
      break;
    }
    ++options.count;
  }
  return options;
}

std::unique_ptr<Param> parse_command_line(int word_count, const char* const* words) {
  if (word_count < 3) {
    print_usage(words[0]);
    return nullptr;
  }
  const command_row* row = find_command(words[1], word_count);
  if (row == nullptr) {
    // A known keyword with the wrong number of words needs the usage alone.
    if (!is_command_keyword(words[1])) report_error("  Error : Unknown command '%s'.\n", words[1]);
    print_usage(words[0]);
    return nullptr;
  }
  auto param = std::make_unique<Param>();
  param->action = row->action;
  for (int i = 0; i < 3 && 2 + i < word_count; ++i)
    if (row->arguments[i] != nullptr) (*param).*(row->arguments[i]) = words[2 + i];
  if (row->action == action_create_volume) {
    param->volume_size = convert_volume_size(words[4]);
    // A 5.25-inch disk image holds a 140 KB volume only.
    if (param->volume_size == 0 || !volume_size_fits_container(param->image_path, param->volume_size)) {
      report_error("  Error : Invalide volume size : '%s'.\n", words[4]);
      return nullptr;
    }
  }
  return param;
}
