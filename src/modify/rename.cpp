#include "modify/rename.h"

#include <algorithm>
#include <cstdio>

#include "modify/write_back.h"
#include "prodos/directory_slots.h"
#include "prodos/entry_codec.h"
#include "prodos/entry_lists.h"
#include "prodos/holding_directory.h"
#include "prodos/image.h"
#include "prodos/name_rules.h"
#include "prodos/path_lookup.h"
#include "support/bytes.h"
#include "support/error_report.h"

namespace {

// The name as the volume keeps it: upper case, its length and the case word.
struct new_name_form {
  std::string typed;
  std::string stored;
  uint16_t lowercase;
};

new_name_form form_of(const std::string& typed) { return {typed, stored_prodos_name(typed), encode_name_case(typed)}; }

// Whether the entry is to get the new name: not when the name is not valid or
// when it is the present one, letter case included (then nothing is written),
// nor when another entry of the same directory already has it: two entries of
// one name make the directory ambiguous.
bool takes_new_name(prodos_image& image, const file_descriptive_entry& entry, const std::string& new_name) {
  if (!is_valid_prodos_name(new_name)) {
    report_error("  Error : Invalid Prodos name '%s'.\n", new_name.c_str());
    return false;
  }
  if (new_name == entry.file_name_case()) return false;
  if (entry_named(directory_holding(image, entry), stored_prodos_name(new_name), &entry) != nullptr) {
    report_error("  Error : Invalid Prodos name '%s'. The name is already used.\n", new_name.c_str());
    return false;
  }
  return true;
}

// The entry in memory and on the volume, and its place in the sorted array.
void rename_entry(prodos_image& image, file_descriptive_entry& entry, const new_name_form& name) {
  holding_directory directory = directory_holding(image, entry);
  entry_array& list = entry.storage_type == storage_subdirectory ? directory.folders : directory.files;
  entry_list_remove(list, &entry);
  entry.name_length = static_cast<int>(name.stored.size());
  entry.file_name = name.stored;
  entry.lowercase = name.lowercase;
  entry_list_insert(list, &entry);

  // The storage type stays as stored; only as many name bytes are written as
  // the new name has (the length says where it ends).
  block_bytes block = read_block(image, entry.block_location);
  auto bytes = entry_bytes_at(block, entry.entry_offset);
  stored_entry stored = decode_stored_entry(bytes);
  stored.name_length = static_cast<uint8_t>(name.stored.size());
  stored.file_name = name.stored;
  stored.lowercase = name.lowercase;
  encode_stored_entry(stored, bytes);
  write_block(image, entry.block_location, block.data());
}

}  // namespace

void rename_file(prodos_image& image, const std::string& path, const std::string& new_name) {
  result<file_descriptive_entry*> found = find_file_by_path(image, path.c_str());
  if (!found.ok()) {
    report_error(found.error());
    report_error("  Error : Invalid Prodos File path '%s'.\n", path.c_str());
    return;
  }
  file_descriptive_entry* file = found.value();
  if (!takes_new_name(image, *file, new_name)) return;
  rename_entry(image, *file, form_of(new_name));
  write_back(image);
}

void rename_folder(prodos_image& image, const std::string& path, const std::string& new_name) {
  // The lookup's own message is left out: this one names the path.
  file_descriptive_entry* folder = find_folder_by_path(image, path.c_str()).value_or(nullptr);
  if (folder == nullptr) {
    report_error("  Error : Invalid Prodos Folder path '%s'.\n", path.c_str());
    return;
  }
  if (!takes_new_name(image, *folder, new_name)) return;
  new_name_form name = form_of(new_name);
  rename_entry(image, *folder, name);
  // The folder's own header carries the name too.
  if (holds_folder_header(image, *folder)) {
    block_bytes key = read_block(image, folder->key_pointer_block);
    stored_subdirectory_header header = decode_stored_subdirectory_header(key);
    header.name_length = static_cast<uint8_t>(name.stored.size());
    header.folder_name = name.stored;
    header.lowercase = name.lowercase;
    encode_stored_subdirectory_header(header, key);
    write_block(image, folder->key_pointer_block, key.data());
  }
  write_back(image);
}

void rename_volume(prodos_image& image, const std::string& new_name) {
  if (!is_valid_prodos_name(new_name)) {
    report_error("  Error : Invalid Prodos name '%s'.\n", new_name.c_str());
    return;
  }
  volume_directory_header& header = image.volume_header;
  if (new_name == header.volume_name_case) return;
  new_name_form name = form_of(new_name);
  prodos_date_time now = current_prodos_date_time();
  header.name_length = static_cast<int>(name.stored.size());
  header.volume_name = name.stored;
  header.volume_name_case = name.typed;
  header.lowercase = name.lowercase;

  block_bytes key = read_block(image, volume_directory_key_block);
  stored_volume_header stored = decode_stored_volume_header(key);
  stored.name_length = static_cast<uint8_t>(name.stored.size());
  stored.volume_name = name.stored;
  stored.volume_modification = now;
  stored.lowercase = name.lowercase;
  encode_stored_volume_header(stored, key);
  write_block(image, volume_directory_key_block, key.data());
  write_back(image);
}
