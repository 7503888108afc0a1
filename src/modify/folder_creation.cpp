#include "modify/folder_creation.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "modify/write_back.h"
#include "prodos/block_allocation.h"
#include "prodos/directory_slots.h"
#include "prodos/entry_codec.h"
#include "prodos/entry_lists.h"
#include "prodos/entry_path.h"
#include "prodos/image.h"
#include "prodos/name_rules.h"
#include "prodos/new_entry.h"
#include "support/error_report.h"
#include "support/text_compare.h"

namespace {

constexpr uint8_t header_access = 0xC3;
constexpr uint8_t entry_access = 0xE3;
constexpr uint8_t folder_file_type = 0x0F;
constexpr uint8_t header_reserved_byte = 0x76;
constexpr uint8_t entries_per_block = 13;

// The key block of an empty subdirectory (its header in slot 1).
block_bytes subdirectory_key_block(const std::string& stored, uint16_t lowercase, prodos_date_time now,
                                   const entry_slot& slot) {
  block_bytes key{};
  encode_stored_subdirectory_header(
      {
          .storage_type = storage_subdirectory_header,
          .name_length = static_cast<uint8_t>(stored.size()),
          .folder_name = stored,
          .reserved_byte = header_reserved_byte,
          .folder_creation = now,
          .lowercase = lowercase,
          .access = header_access,
          .entry_length = entry_size,
          .entries_per_block = entries_per_block,
          .file_count = 0,
          .parent_pointer_block = static_cast<uint16_t>(slot.slot_block),
          .parent_entry_number = static_cast<uint8_t>(slot.slot_number),
          .parent_entry_length = entry_size,
      },
      key);
  return key;
}

// The folder's entry in its parent. The name field past the name keeps what
// the slot held.
void write_folder_entry(prodos_image& image, const std::string& stored, uint16_t lowercase, prodos_date_time now,
                        const entry_slot& slot, int key_block) {
  stored_entry entry{
      .storage_type = storage_subdirectory,
      .name_length = static_cast<uint8_t>(stored.size()),
      .file_name = stored,
      .file_type = folder_file_type,
      .key_pointer_block = static_cast<uint16_t>(key_block),
      .blocks_used = 1,
      .eof_location = block_size,
      .file_creation = now,
      .lowercase = lowercase,
      .access = entry_access,
      .file_aux_type = 0,
      .file_modification = now,
      .header_pointer_block = static_cast<uint16_t>(slot.directory_key_block),
  };
  write_entry_in_slot(image, slot, entry);
}

std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> components;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) components.push_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return components;
}

}  // namespace

file_descriptive_entry* create_subdirectory(prodos_image& image, file_descriptive_entry* parent,
                                            const std::string& name, int print_flag) {
  if (!is_valid_prodos_name(name)) {
    report_error("  Error : Invalid Prodos Folder name '%s'.\n", name.c_str());
    return nullptr;
  }
  if (entry_list_find(parent != nullptr ? parent->child_files() : image.root_files, name) != nullptr) {
    report_error("  Error : Invalid Prodos Folder name. The name is already used by a File '%s'.\n", name.c_str());
    return nullptr;
  }
  std::string stored = stored_prodos_name(name);
  uint16_t lowercase = encode_name_case(name);
  prodos_date_time now = current_prodos_date_time();

  entry_slot slot;
  if (status found = find_entry_slot(image, parent, slot); !found.ok()) {
    report_error(found);
    return nullptr;
  }
  // Claimed after the slot search, so that a block added to a full parent comes first.
  result<std::vector<int>> claimed = allocate_blocks(image, 1);
  if (!claimed.ok()) {
    report_error(claimed.error());
    return nullptr;
  }
  int key_block = claimed.value().front();
  block_bytes key = subdirectory_key_block(stored, lowercase, now, slot);
  write_block(image, key_block, key.data());
  write_folder_entry(image, stored, lowercase, now, slot, key_block);
  add_to_file_count(image, slot.directory_key_block, 1);

  file_descriptive_entry* folder = register_new_entry(image, parent, slot);
  if (folder == nullptr) return nullptr;
  if (print_flag == announce_folders) std::printf("      + Add Folder : %s\n", entry_path(image, *folder).c_str());
  return folder;
}

folder_path_result make_folder_path(prodos_image& image, const std::string& path, int print_flag) {
  folder_path_result result;
  std::vector<std::string_view> components = path_components(path);
  std::string_view volume = components.empty() ? std::string_view() : components.front();
  if (!equals_nocase(volume, image.volume_header.volume_name)) {
    report_error("  Error : Invalid Prodos Volume name : %s\n", std::string(volume).c_str());
    return result;
  }
  if (components.size() == 1) {
    result.is_volume_root = true;
    return result;
  }
  file_descriptive_entry* current = nullptr;
  for (size_t i = 1; i < components.size(); ++i) {
    std::string name(components[i]);
    file_descriptive_entry* existing = entry_list_find(current != nullptr ? current->child_folders()
                                                                          : image.root_folders,
                                                       name);
    if (existing != nullptr) {
      current = existing;
      continue;
    }
    current = create_subdirectory(image, current, name, print_flag);
    if (current == nullptr) return result;
    ++result.folders_made;
  }
  result.folder = current;
  return result;
}

void create_folder(prodos_image& image, const std::string& path) {
  folder_path_result result = make_folder_path(image, path, quiet_folders);
  if (result.folder != nullptr) write_back(image);
}
