#include "prodos/holding_directory.h"

#include <algorithm>

#include "prodos/block_allocation.h"
#include "prodos/directory_slots.h"
#include "prodos/entry_codec.h"
#include "prodos/entry_lists.h"
#include "prodos/image.h"
#include "support/text_compare.h"

namespace {

void adjust_file_count(prodos_image& image, int key_block, int change) {
  if (!block_in_image(image, key_block)) return;
  block_bytes block = read_block(image, key_block);
  int count = stored_file_count(block);
  if (count == 0 && change < 0) return;
  store_file_count(block, count + change);
  write_block(image, key_block, block.data());
}

}  // namespace

holding_directory directory_of(prodos_image& image, file_descriptive_entry* folder) {
  if (folder == nullptr) return {nullptr, directory_key_block_of(nullptr), image.root_files, image.root_folders};
  return {folder, directory_key_block_of(folder), folder->child_files(), folder->child_folders()};
}

file_descriptive_entry* entry_named(const holding_directory& directory, const std::string& name,
                                    const file_descriptive_entry* except) {
  for (const entry_array* list : {&directory.files, &directory.folders}) {
    file_descriptive_entry* found = entry_list_find(*list, name);
    // A damaged directory can hold the name twice: look past `except`.
    if (found == except && found != nullptr) {
      auto same = std::find_if(list->begin(), list->end(), [&](const file_descriptive_entry* entry) {
        return entry != except && equals_nocase(entry->file_name, name);
      });
      found = same == list->end() ? nullptr : *same;
    }
    if (found != nullptr) return found;
  }
  return nullptr;
}

void lower_file_count(prodos_image& image, int key_block) { adjust_file_count(image, key_block, -1); }

void raise_file_count(prodos_image& image, int key_block) { adjust_file_count(image, key_block, 1); }

void mark_entry_deleted(prodos_image& image, const file_descriptive_entry& entry) {
  if (!block_in_image(image, entry.block_location)) return;
  block_bytes block = read_block(image, entry.block_location);
  auto bytes = entry_bytes_at(block, entry.entry_offset);
  stored_entry stored = decode_stored_entry(bytes);
  stored.storage_type = storage_deleted;
  stored.name_length = 0;
  stored.file_name = {};  // the name's bytes stay as they were
  encode_stored_entry(stored, bytes);
  write_block(image, entry.block_location, block.data());
  // The next slot search in this directory (a REPLACEFILE's add) sees the slot.
  forget_free_slot(image, directory_holding(image, entry).key_block);
}

namespace {

// The entry's number within its directory block, as a folder header's
// parent_entry_number counts it: the key block's header is entry 1 and its
// first file entry, at byte 43, is entry 2; other blocks start at byte 4.
int entry_number_in_block(prodos_image& image, const file_descriptive_entry& entry) {
  int key_block = directory_holding(image, entry).key_block;
  int step = std::max<int>(stored_entry_length(block_view(image, key_block)), entry_size);
  if (entry.block_location == key_block) return (entry.entry_offset - first_entry_offset) / step + 2;
  return (entry.entry_offset - directory_first_slot) / step + 1;
}

}  // namespace

bool holds_folder_header(prodos_image& image, const file_descriptive_entry& folder) {
  int key_block = folder.key_pointer_block;
  if (!block_in_image(image, key_block) || is_volume_directory_or_bitmap(image, key_block)) return false;
  stored_subdirectory_header header = decode_stored_subdirectory_header(block_view(image, key_block));
  return header.storage_type == storage_subdirectory_header && header.parent_pointer_block == folder.block_location &&
         header.parent_entry_number == entry_number_in_block(image, folder);
}
