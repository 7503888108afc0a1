#include "modify/copy_folder.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "modify/copy_file.h"
#include "modify/folder_creation.h"
#include "modify/write_back.h"
#include "prodos/entry.h"
#include "prodos/entry_codec.h"
#include "prodos/entry_decoding.h"
#include "prodos/image.h"
#include "prodos/path_lookup.h"
#include "support/error_report.h"
#include "support/text_compare.h"

namespace {

// One step of a folder copy: a folder to make, or a file to copy into a folder,
// both by their destination paths.
struct copy_step {
  const file_descriptive_entry* file = nullptr;  // nullptr: make the folder
  std::string destination_folder;
  // The folder that a folder made is a copy of; nullptr for the target of a
  // volume's copy, which is a copy of none.
  const file_descriptive_entry* source_folder = nullptr;
};

// Whether the path names the volume itself: its name alone, with or without
// slashes around it.
bool names_volume(const prodos_image& image, std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  while (path.ends_with('/')) path.remove_suffix(1);
  return path.find('/') == std::string_view::npos && equals_nocase(path, image.volume_header.volume_name);
}

std::string child_path(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

// Every step of the copy, in order: each folder made, then its files copied,
// then each of its folders in turn, depth first. The tree scan opens no folder
// deeper than its limit, so the walk is bounded however the image nests.
std::vector<copy_step> plan_copy_steps(const entry_array& files, const entry_array& folders,
                                       const std::string& destination_folder,
                                       const file_descriptive_entry* top_source) {
  struct pending_folder {
    const entry_array* files;
    const entry_array* folders;
    std::string destination;
    const file_descriptive_entry* source;
  };
  std::vector<copy_step> steps;
  std::vector<pending_folder> pending{{&files, &folders, destination_folder, top_source}};
  while (!pending.empty()) {
    pending_folder folder = std::move(pending.back());
    pending.pop_back();
    steps.push_back({nullptr, folder.destination, folder.source});
    for (const file_descriptive_entry* file : *folder.files) steps.push_back({file, folder.destination});
    // Pushed last to first, so that the first is copied first.
    for (size_t i = folder.folders->size(); i-- > 0;) {
      const file_descriptive_entry& entry = *(*folder.folders)[i];
      pending.push_back({&entry.child_files(), &entry.child_folders(),
                         child_path(folder.destination, entry.file_name_case()), &entry});
    }
  }
  return steps;
}

// A folder made for a copy takes its source's dates, access byte, aux type
// and version bytes (the letter case is its name's already), in its entry and
// in its own header, where the source's key block holds one.
void take_folder_fields(const prodos_image& source, const file_descriptive_entry& source_folder,
                        prodos_image& destination, file_descriptive_entry& made) {
  stored_entry from = decode_stored_entry(entry_bytes_at(block_view(source, source_folder.block_location),
                                                         source_folder.entry_offset));
  block_bytes block = read_block(destination, made.block_location);
  auto bytes = entry_bytes_at(block, made.entry_offset);
  stored_entry entry = decode_stored_entry(bytes);
  entry.file_creation = from.file_creation;
  entry.file_modification = from.file_modification;
  entry.lowercase = from.lowercase;
  entry.access = from.access;
  entry.file_aux_type = from.file_aux_type;
  encode_stored_entry(entry, bytes);
  write_block(destination, made.block_location, block.data());
  made.file_creation_date = decode_prodos_date(from.file_creation.date_word);
  made.file_creation_time = decode_prodos_time(from.file_creation.time_word);
  made.file_modification_date = decode_prodos_date(from.file_modification.date_word);
  made.file_modification_time = decode_prodos_time(from.file_modification.time_word);
  made.lowercase = from.lowercase;
  made.access = from.access;
  made.file_aux_type = from.file_aux_type;

  auto source_key = block_view(source, source_folder.key_pointer_block);
  if (source_key[header_field::storage_type_and_name_length] >> 4 != storage_subdirectory_header) return;
  stored_subdirectory_header from_header = decode_stored_subdirectory_header(source_key);
  block_bytes key = read_block(destination, made.key_pointer_block);
  stored_subdirectory_header header = decode_stored_subdirectory_header(key);
  header.folder_creation = from_header.folder_creation;
  header.lowercase = from_header.lowercase;
  header.access = from_header.access;
  encode_stored_subdirectory_header(header, key);
  write_block(destination, made.key_pointer_block, key.data());
}

// Makes the folders of the step's path, counting those made, and a failure
// as an error. False after a failure.
bool make_step_folder(const prodos_image& source, const copy_step& step, prodos_image& destination,
                      transfer_counts& counts) {
  folder_path_result made = make_folder_path(destination, step.destination_folder, announce_folders);
  counts.folders += made.folders_made;
  if (made.failed()) {
    ++counts.errors;
    return false;
  }
  // The path's last folder is new when any of it is: a folder that was there
  // already keeps its own fields.
  if (made.folders_made > 0 && made.folder != nullptr && step.source_folder != nullptr)
    take_folder_fields(source, *step.source_folder, destination, *made.folder);
  return true;
}

// False after a failure, counted.
bool run_copy_step(const prodos_image& source, const copy_step& step, prodos_image& destination,
                   transfer_counts& counts) {
  if (step.file == nullptr) return make_step_folder(source, step, destination, counts);
  std::printf("      o Copy File  : %s\n", child_path(step.destination_folder, step.file->file_name_case()).c_str());
  return copy_file_entry(source, *step.file, destination, step.destination_folder, counts) == 0;
}

}  // namespace

void copy_folder(const prodos_image& source, const std::string& source_folder_path, prodos_image& destination,
                 const std::string& destination_folder_path, transfer_counts& counts) {
  std::vector<copy_step> steps;
  if (names_volume(source, source_folder_path)) {
    steps = plan_copy_steps(source.root_files, source.root_folders, destination_folder_path, nullptr);
  } else {
    result<file_descriptive_entry*> found = find_folder_by_path(source, source_folder_path.c_str());
    if (!found.ok()) {
      report_error(found.error());
      ++counts.errors;
      return;
    }
    const file_descriptive_entry* folder = found.value();
    steps = plan_copy_steps(folder->child_files(), folder->child_folders(),
                            child_path(destination_folder_path, folder->file_name_case()), folder);
  }
  // The target comes first: when it cannot be made, nothing below it can.
  for (const copy_step& step : steps)
    if (!run_copy_step(source, step, destination, counts) && &step == &steps.front()) break;
  if (counts.errors > 0) {
    std::printf("    => Nothing written : '%s' is left as it was.\n", destination.image_file_path.c_str());
    counts.files = 0;
    counts.folders = 0;
    return;
  }
  if (!write_back(destination)) ++counts.errors;
}
