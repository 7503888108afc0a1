// The directory that holds an entry, as the loaded tree says: the entry's parent
// folder, or the volume directory when it has none. The commands that change a
// volume go by this, never by the entry's stored header pointer: real disks
// carry header pointers that name the entry's own block instead of the key
// block, and bytes 37-38 of a block that is not a key block belong to an entry.
#pragma once

#include <vector>

#include "prodos/entry.h"

struct prodos_image;

struct holding_directory {
  file_descriptive_entry* folder;  // nullptr for the volume directory
  int key_block;                   // where the header and its file_count live
  entry_array& files;              // sorted by name
  entry_array& folders;            // sorted by name
};

// The directory of `folder`, or the volume directory for nullptr.
holding_directory directory_of(prodos_image& image, file_descriptive_entry* folder);

// The directory that holds `entry`.
inline holding_directory directory_holding(prodos_image& image, const file_descriptive_entry& entry) {
  return directory_of(image, entry.parent_directory());
}

// The entry of the directory, file or folder, whose name equals `name` without
// regard to letter case, other than `except`; nullptr when there is none.
file_descriptive_entry* entry_named(const holding_directory& directory, const std::string& name,
                                    const file_descriptive_entry* except = nullptr);

// Lowers the header's file_count by one; a count of 0 stays 0.
void lower_file_count(prodos_image& image, int key_block);
void raise_file_count(prodos_image& image, int key_block);

// Sets the first byte of the entry's 39 bytes on the volume to 0 (a free slot);
// the other 38 bytes keep what they held.
void mark_entry_deleted(prodos_image& image, const file_descriptive_entry& entry);

// A folder's key block holds its own subdirectory header: storage type $E, and
// a parent link that names the block and entry number where the folder's entry
// sits. Any block but the volume directory's and the bitmap's may hold it (real
// disks keep folders in block 1). A damaged entry can name another folder's
// directory, or the volume's own blocks, as its key block; such a block is
// never written as if it were this folder's header.
bool holds_folder_header(prodos_image& image, const file_descriptive_entry& folder);
