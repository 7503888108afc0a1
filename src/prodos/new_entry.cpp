#include "prodos/new_entry.h"

#include <memory>
#include <span>

#include "prodos/entry_codec.h"
#include "prodos/entry_lists.h"
#include "prodos/image.h"

file_descriptive_entry* register_new_entry(prodos_image& image, file_descriptive_entry* parent,
                                           const entry_slot& slot) {
  int offset = entry_offset_of(slot.slot_number);
  auto bytes = block_view(image, slot.slot_block);
  std::unique_ptr<file_descriptive_entry> entry = decode_file_entry(image,
                                                                    std::span<const uint8_t>(bytes.data() + offset,
                                                                                             entry_size));
  if (!entry) return nullptr;
  entry->depth = parent != nullptr ? parent->depth + 1 : 1;
  entry->block_location = slot.slot_block;
  entry->entry_offset = offset;
  entry->set_parent_directory(parent);

  file_descriptive_entry* added = entry.get();
  if (added->storage_type == storage_subdirectory) {
    added->folder_scanned = 1;  // new and empty: nothing to scan
    image.folder_list.add(std::move(entry));
    entry_list_insert(parent != nullptr ? parent->child_folders() : image.root_folders, added);
  } else {
    image.file_list.add(std::move(entry));
    entry_list_insert(parent != nullptr ? parent->child_files() : image.root_files, added);
  }
  return added;
}
