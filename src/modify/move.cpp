#include "modify/move.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "modify/folder_creation.h"
#include "modify/write_back.h"
#include "prodos/directory_slots.h"
#include "prodos/entry_codec.h"
#include "prodos/entry_lists.h"
#include "prodos/folder_tree.h"
#include "prodos/holding_directory.h"
#include "prodos/image.h"
#include "prodos/path_lookup.h"
#include "support/bytes.h"
#include "support/error_report.h"

namespace {

// The target directory of a move, when its path could be found or made.
struct move_target {
  bool found = false;
  file_descriptive_entry* folder = nullptr;  // nullptr for the volume directory
};

move_target find_target(prodos_image& image, const std::string& target_path) {
  folder_path_result made = make_folder_path(image, target_path, quiet_folders);
  return {!made.failed(), made.folder};
}

int depth_in(const file_descriptive_entry* folder) { return folder == nullptr ? 1 : folder->depth + 1; }

std::string directory_name(const prodos_image& image, const file_descriptive_entry* folder) {
  return folder == nullptr ? image.volume_header.volume_name_case : folder->file_name_case();
}

// An entry of the target with the moved entry's name stops the move.
bool clashes(const holding_directory& target, const file_descriptive_entry& moved) {
  if (const file_descriptive_entry* file = entry_list_find(target.files, moved.file_name)) {
    report_error("  Error : Invalid target location. A file already exist with the same name '%s'.\n",
                 file->file_name.c_str());
    return true;
  }
  if (const file_descriptive_entry* folder = entry_list_find(target.folders, moved.file_name)) {
    report_error("  Error : Invalid target location. A folder already exist with the same name '%s'.\n",
                 folder->file_name.c_str());
    return true;
  }
  return false;
}

// Moves the 39 bytes into a free slot of the target and clears the old slot; the
// counts follow. Returns the slot, or nothing when the target has no room
// (after the slot search's message).
std::optional<entry_slot> move_entry_bytes(prodos_image& image, file_descriptive_entry& entry,
                                           const holding_directory& target) {
  entry_slot slot;
  if (status found = find_entry_slot(image, target.folder, slot); !found.ok()) {
    report_error(found);
    return std::nullopt;
  }
  holding_directory old_directory = directory_holding(image, entry);
  size_t old_offset = static_cast<size_t>(entry.entry_offset);
  block_bytes old_block = read_block(image, entry.block_location);

  block_bytes slot_block = read_block(image, slot.slot_block);
  size_t slot_offset = static_cast<size_t>(entry_offset_of(slot.slot_number));
  std::copy_n(old_block.begin() + static_cast<long>(old_offset), entry_size,
              slot_block.begin() + static_cast<long>(slot_offset));
  auto moved = entry_bytes_at(slot_block, slot_offset);
  stored_entry stored = decode_stored_entry(moved);
  stored.header_pointer_block = static_cast<uint16_t>(target.key_block);
  encode_stored_entry(stored, moved);
  write_block(image, slot.slot_block, slot_block.data());

  old_block = read_block(image, entry.block_location);
  std::fill_n(old_block.begin() + static_cast<long>(old_offset), entry_size, 0);
  write_block(image, entry.block_location, old_block.data());

  raise_file_count(image, target.key_block);
  lower_file_count(image, old_directory.key_block);
  forget_free_slot(image, old_directory.key_block);
  return slot;
}

// The entry's record follows it: its place, its directory and its arrays.
void settle_entry(prodos_image& image, file_descriptive_entry& entry, const holding_directory& target,
                  const entry_slot& slot) {
  holding_directory old_directory = directory_holding(image, entry);
  bool folder = entry.storage_type == storage_subdirectory;
  entry_list_remove(folder ? old_directory.folders : old_directory.files, &entry);
  entry_list_insert(folder ? target.folders : target.files, &entry);
  entry.header_pointer_block = target.key_block;
  entry.block_location = slot.slot_block;
  entry.entry_offset = entry_offset_of(slot.slot_number);
  entry.set_parent_directory(target.folder);
}

// Whether `target` is `folder` itself or lies below it.
bool lies_within(const file_descriptive_entry* target, const file_descriptive_entry& folder) {
  for (; target != nullptr; target = target->parent_directory())
    if (target == &folder) return true;
  return false;
}

bool move_folder_entry(prodos_image& image, const move_target& destination, file_descriptive_entry& folder) {
  if (destination.folder == folder.parent_directory()) {
    report_error("  Error : Invalid target location. The Folder is moved at the same location : '%s'.\n",
                 directory_name(image, destination.folder).c_str());
    return false;
  }
  if (lies_within(destination.folder, folder)) {
    report_error("  Error : Invalid target location. The Folder is moved under itself : '%s'.\n",
                 directory_name(image, destination.folder).c_str());
    return false;
  }
  holding_directory target = directory_of(image, destination.folder);
  if (clashes(target, folder)) return false;
  std::optional<entry_slot> slot = move_entry_bytes(image, folder, target);
  if (!slot) return false;
  // The folder's header names the block and slot of its entry.
  if (holds_folder_header(image, folder)) {
    block_bytes key = read_block(image, folder.key_pointer_block);
    stored_subdirectory_header header = decode_stored_subdirectory_header(key);
    header.parent_pointer_block = static_cast<uint16_t>(slot->slot_block);
    header.parent_entry_number = static_cast<uint8_t>(slot->slot_number);
    encode_stored_subdirectory_header(header, key);
    write_block(image, folder.key_pointer_block, key.data());
  }
  int shift = depth_in(destination.folder) - folder.depth;
  settle_entry(image, folder, target, *slot);
  for (file_descriptive_entry* moved : folders_of_tree(folder)) {
    moved->depth += shift;
    for (file_descriptive_entry* file : moved->child_files()) file->depth += shift;
  }
  return true;
}

bool move_file_entry(prodos_image& image, const move_target& destination, file_descriptive_entry& file) {
  holding_directory target = directory_of(image, destination.folder);
  if (clashes(target, file)) return false;
  std::optional<entry_slot> slot = move_entry_bytes(image, file, target);
  if (!slot) return false;
  settle_entry(image, file, target, *slot);
  file.depth = depth_in(destination.folder);
  return true;
}

}  // namespace

void move_file(prodos_image& image, const std::string& path, const std::string& target_path) {
  result<file_descriptive_entry*> found = find_file_by_path(image, path.c_str());
  if (!found.ok()) {
    report_error(found.error());
    report_error("  Error : Invalid Prodos File path '%s'.\n", path.c_str());
    return;
  }
  move_target destination = find_target(image, target_path);
  if (!destination.found || !move_file_entry(image, destination, *found.value())) return;
  write_back(image);
}

void move_folder(prodos_image& image, const std::string& path, const std::string& target_path) {
  // The lookup's own message is left out: this one names the path.
  file_descriptive_entry* folder = find_folder_by_path(image, path.c_str()).value_or(nullptr);
  if (folder == nullptr) {
    report_error("  Error : Invalid Prodos Folder path '%s'.\n", path.c_str());
    return;
  }
  move_target destination = find_target(image, target_path);
  if (!destination.found || !move_folder_entry(image, destination, *folder)) return;
  write_back(image);
}
