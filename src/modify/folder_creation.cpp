#include "modify/folder_creation.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "prodos/new_entry.h"
#include "prodos/block_allocation.h"
#include "prodos/directory_slots.h"
#include "prodos/entry_lists.h"
#include "prodos/entry_path.h"
#include "prodos/image.h"
#include "prodos/name_rules.h"
#include "support/bytes.h"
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
  key[4] = static_cast<uint8_t>((storage_subdirectory_header << 4) | stored.size());
  std::copy(stored.begin(), stored.end(), key.begin() + 5);
  key[20] = header_reserved_byte;
  write_u16(key.data(), 28, now.date_word);
  write_u16(key.data(), 30, now.time_word);
  write_u16(key.data(), 32, lowercase);
  key[34] = header_access;
  key[35] = entry_size;
  key[36] = entries_per_block;
  write_u16(key.data(), 37, 0);
  write_u16(key.data(), 39, static_cast<uint32_t>(slot.slot_block));
  key[41] = static_cast<uint8_t>(slot.slot_number);
  key[42] = entry_size;
  return key;
}

// The folder's entry in its parent. The name field past the name keeps what
// the slot held.
void write_folder_entry(prodos_image& image, const std::string& stored, uint16_t lowercase, prodos_date_time now,
                        const entry_slot& slot, int key_block) {
  block_bytes bytes = read_block(image, slot.slot_block);
  uint8_t* entry = bytes.data() + entry_offset_of(slot.slot_number);
  entry[0] = static_cast<uint8_t>((storage_subdirectory << 4) | stored.size());
  std::copy(stored.begin(), stored.end(), entry + 1);
  entry[16] = folder_file_type;
  write_u16(entry, 17, static_cast<uint32_t>(key_block));
  write_u16(entry, 19, 1);
  write_u24(entry, 21, block_size);
  write_u16(entry, 24, now.date_word);
  write_u16(entry, 26, now.time_word);
  write_u16(entry, 28, lowercase);
  entry[30] = entry_access;
  write_u16(entry, 31, 0);
  write_u16(entry, 33, now.date_word);
  write_u16(entry, 35, now.time_word);
  write_u16(entry, 37, static_cast<uint32_t>(slot.directory_key_block));
  write_block(image, slot.slot_block, bytes.data());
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
  if (find_entry_slot(image, parent, slot) != 0) return nullptr;
  // Claimed after the slot search, so that a block added to a full parent comes first.
  std::vector<int> key_block = allocate_blocks(image, 1);
  if (key_block.empty()) return nullptr;
  block_bytes key = subdirectory_key_block(stored, lowercase, now, slot);
  write_block(image, key_block.front(), key.data());
  write_folder_entry(image, stored, lowercase, now, slot, key_block.front());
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
    file_descriptive_entry* existing =
        entry_list_find(current != nullptr ? current->child_folders() : image.root_folders, name);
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
  if (result.folder != nullptr) (void)write_image(image);
}
