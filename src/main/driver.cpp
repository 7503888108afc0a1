#include "main/driver.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "extract/extraction.h"
#include "inspect/catalog.h"
#include "inspect/catalog_json.h"
#include "inspect/json_document.h"
#include "inspect/volume_check.h"
#include "main/command_line.h"
#include "modify/add_file.h"
#include "modify/add_folder.h"
#include "modify/create_volume.h"
#include "modify/delete.h"
#include "modify/folder_creation.h"
#include "modify/move.h"
#include "modify/rename.h"
#include "modify/replace_file.h"
#include "prodos/encoded_disk_io.h"
#include "prodos/image.h"
#include "prodos/path_lookup.h"
#include "prodos/volume_signature.h"
#include "support/error_report.h"
#include "support/file_lists.h"
#include "support/host_path.h"
#include "support/text_compare.h"
#include "support/transfer_counts.h"
#include "text/high_bit.h"
#include "text/source_format.h"

namespace {

constexpr const char* banner_notice = " - Apple II ProDOS disk image utility";

// The summary of the commands that count; an error counted is an error reported.
int print_count_summary(const transfer_counts& counts) {
  std::printf("    => File(s) : %d,  Folder(s) : %d,  Error(s) : %d\n", counts.files, counts.folders, counts.errors);
  return counts.errors > 0 ? exit_reported_error : exit_ok;
}

// CATALOG and CHECKVOLUME with "--json": one document on standard output, and
// no progress line; the messages of a failed load go into it.
bool lists_as_json(int action) { return action == action_catalog || action == action_check_volume; }

const char* command_keyword(int action) { return action == action_catalog ? "CATALOG" : "CHECKVOLUME"; }

// CATALOG, CHECKVOLUME, EXTRACTFILE and EXTRACTFOLDER print their line first.
// The JSON listings run here too, through the same loading and the same calls
// as the plain reports, and end with the same exit codes.
int run_print_then_load(const Param& param) {
  // Ended early, the document carries the error messages (see json_document).
  std::optional<json_document> document;
  if (param.json) {
    document.emplace(command_keyword(param.action), param.image_path);
  } else {
    switch (param.action) {
      case action_catalog: std::printf("  - Catalog volume '%s'\n", param.image_path.c_str()); break;
      case action_check_volume: std::printf("  - Check volume '%s'\n", param.image_path.c_str()); break;
      case action_extract_file: std::printf("  - Extract file '%s'\n", param.prodos_file_path.c_str()); break;
      default: std::printf("  - Extract folder '%s' :\n", param.prodos_folder_path.c_str()); break;
    }
  }
  // Only the check looks at every entry's owned blocks.
  block_lists lists = param.action == action_check_volume ? block_lists::kept : block_lists::dropped;
  std::unique_ptr<prodos_image> image = load_image(param.image_path, lists);
  if (!image) return exit_image_failure;
  if (require_prodos_volume(*image, volume_use::read) != 0) return exit_image_failure;
  json_writer* json = document ? &document->writer() : nullptr;
  switch (param.action) {
    case action_catalog:
      if (json != nullptr)
        write_catalog_json(*image, *json);
      else
        print_catalog(*image, param.verbose);
      break;
    case action_check_volume:
      if (json != nullptr) write_volume_json(*image, *json);
      if (check_volume(*image, param.verbose, json) > 0) {
        if (document) document->finish();
        return exit_reported_error;
      }
      break;
    case action_extract_file: extract_file(*image, param.prodos_file_path.c_str(), param.output_directory); break;
    default: {
      file_descriptive_entry* folder =
          find_folder_by_path(*image, param.prodos_folder_path.c_str(), lookup_report);
      if (folder == nullptr) return exit_folder_not_found;
      transfer_counts counts;
      extract_folder(*image, *folder, param.output_directory, counts);
      return print_count_summary(counts);
    }
  }
  if (document) document->finish();
  return exit_ok;
}

// What a command needs of every entry's owned blocks: extraction nothing,
// adding only which blocks are in use, deleting, moving and renaming the lists.
block_lists lists_needed_by(int action) {
  switch (action) {
    case action_extract_volume: return block_lists::dropped;
    case action_add_file:
    case action_add_folder:
    case action_create_folder: return block_lists::marked;
    default: return block_lists::kept;
  }
}

// The commands that change a volume load it before they say what they do.
void print_load_first_progress(const Param& param, const prodos_image& image) {
  const char* volume = image.volume_header.volume_name_case.c_str();
  switch (param.action) {
    case action_extract_volume: std::printf("  - Extract volume '%s' :\n", volume); break;
    case action_rename_file:
      std::printf("  - Rename file '%s' as '%s' :\n", param.prodos_file_path.c_str(), param.new_file_name.c_str());
      break;
    case action_rename_folder:
      std::printf("  - Rename folder '%s' as '%s' :\n", param.prodos_folder_path.c_str(),
                  param.new_folder_name.c_str());
      break;
    case action_rename_volume:
      std::printf("  - Rename volume '%s' as '%s' :\n", volume, param.new_volume_name.c_str());
      break;
    case action_move_file:
      std::printf("  - Move file '%s' to folder '%s' :\n", param.prodos_file_path.c_str(),
                  param.file_target_path.c_str());
      break;
    case action_move_folder:
      std::printf("  - Move folder '%s' to '%s' :\n", param.prodos_folder_path.c_str(),
                  param.folder_target_path.c_str());
      break;
    case action_delete_file: std::printf("  - Delete file '%s' :\n", param.prodos_file_path.c_str()); break;
    case action_delete_folder: std::printf("  - Delete folder '%s' :\n", param.prodos_folder_path.c_str()); break;
    case action_delete_volume: std::printf("  - Delete volume '%s' :\n", volume); break;
    case action_add_file: std::printf("  - Add file '%s' :\n", param.host_file_path.c_str()); break;
    case action_add_folder: std::printf("  - Add folder '%s' :\n", param.host_folder_path.c_str()); break;
    case action_replace_file: std::printf("  - Replacing file '%s' :\n", param.host_file_path.c_str()); break;
    default: std::printf("  - Create folder '%s' :\n", param.prodos_folder_path.c_str()); break;
  }
}

int run_load_then_print(const Param& param) {
  // Held from before the load to after the last write: no other command sees
  // the volume halfway, nor changes it under this one.
  host_lock_mode lock = param.action == action_extract_volume ? host_lock_mode::shared : host_lock_mode::exclusive;
  std::unique_ptr<prodos_image> image = load_image(param.image_path, lists_needed_by(param.action), lock);
  if (!image) return exit_image_failure;
  bool changes = param.action != action_extract_volume;
  if (require_prodos_volume(*image, changes ? volume_use::change : volume_use::read) != 0) return exit_image_failure;
  if (changes && refuse_write_protected(*image) != 0) return exit_image_failure;
  if (changes && refuse_bitmap_on_volume_directory(*image) != 0) return exit_image_failure;
  print_load_first_progress(param, *image);
  // Adding may write a new file's blocks ahead of its entry. REPLACEFILE may
  // not: when its add fails, the image must stay as it was, byte for byte.
  if (param.action == action_add_file || param.action == action_add_folder) allow_write_ahead(*image);
  switch (param.action) {
    case action_extract_volume: {
      transfer_counts counts;
      extract_volume(*image, param.output_directory, counts);
      return print_count_summary(counts);
    }
    case action_rename_file: rename_file(*image, param.prodos_file_path, param.new_file_name); break;
    case action_rename_folder: rename_folder(*image, param.prodos_folder_path, param.new_folder_name); break;
    case action_rename_volume: rename_volume(*image, param.new_volume_name); break;
    case action_move_file: move_file(*image, param.prodos_file_path, param.file_target_path); break;
    case action_move_folder: move_folder(*image, param.prodos_folder_path, param.folder_target_path); break;
    case action_delete_file: delete_file(*image, param.prodos_file_path); break;
    case action_delete_folder: delete_folder(*image, param.prodos_folder_path); break;
    case action_delete_volume: delete_volume(*image); break;
    case action_add_file: {
      transfer_counts counts;  // ADDFILE prints no summary
      add_file(*image, param.host_file_path, param.prodos_folder_path, write_back_image, counts);
      break;
    }
    case action_replace_file: replace_file(*image, param.prodos_folder_path, param.host_file_path); break;
    case action_add_folder: {
      transfer_counts counts;
      add_folder(*image, param.host_folder_path, param.prodos_folder_path, counts);
      return print_count_summary(counts);
    }
    default:  // CREATEFOLDER
      create_folder(*image, param.prodos_folder_path);
      break;
  }
  return exit_ok;
}

int run_create_volume(const Param& param) {
  std::printf("  - Create volume '%s' :\n", param.image_path.c_str());
  std::unique_ptr<prodos_image> image = create_volume(param.image_path, param.new_volume_name, param.volume_size);
  return image ? exit_ok : exit_image_failure;
}

// The four text commands treat each host file that the argument names.
int run_text_command(const Param& param) {
  for (const std::string& path : build_file_list(param.host_file_path)) {
    const char* p = path.c_str();
    switch (param.action) {
      case action_clear_high_bit: std::printf("  - Clear High bit for file '%s'\n", p); clear_high_bit(path); break;
      case action_set_high_bit: std::printf("  - Set High bit for file '%s'\n", p); set_high_bit(path); break;
      case action_indent_file: std::printf("  - Indent file '%s'\n", p); indent_file(path); break;
      default: std::printf("  - Outdent file '%s'\n", p); outdent_file(path); break;
    }
  }
  return exit_ok;
}

int run_command_of_table(const Param& param) {
  switch (param.action) {
    case action_catalog:
    case action_check_volume:
    case action_extract_file:
    case action_extract_folder:
      return run_print_then_load(param);
    case action_create_volume:
      return run_create_volume(param);
    case action_clear_high_bit:
    case action_set_high_bit:
    case action_indent_file:
    case action_outdent_file:
      return run_text_command(param);
    default:
      return run_load_then_print(param);
  }
}

// A command that ran to its end but printed an error line did not do all that
// was asked: make and shell scripts must see that.
// Counted from the command's start: a program may run several in turn.
int run_command(const Param& param) {
  int errors_before = reported_error_count();
  int result = run_command_of_table(param);
  return result == exit_ok && reported_error_count() > errors_before ? exit_reported_error : result;
}

// "/?" as Windows programs take it.
bool asks_for_help(const char* word) {
  return equals_nocase(word, "--help") || equals_nocase(word, "-h") || equals_nocase(word, "help") ||
         std::string_view(word) == "/?";
}

}  // namespace

int run_prodisk(int word_count, const char* const* words) {
  trailing_options options = take_trailing_options(word_count, words);
  // A JSON listing's standard output is its document alone.
  if (!options.json) std::printf("%s v 1.3%s\n", words[0], banner_notice);
  if (word_count == 2 && asks_for_help(words[1])) {
    print_usage(words[0]);
    return exit_ok;
  }
  if (word_count == 2 && equals_nocase(words[1], "--version")) return exit_ok;  // the banner says it
  if (word_count < 3) {
    print_usage(words[0]);
    return exit_too_few_words;
  }
  std::unique_ptr<Param> param = parse_command_line(word_count - options.count, words);
  if (!param) return exit_bad_command_line;
  if (options.json && !lists_as_json(param->action)) {
    print_usage(words[0]);
    return exit_bad_command_line;
  }
  param->verbose = options.verbose;
  param->json = options.json;
  return run_command(*param);
}
