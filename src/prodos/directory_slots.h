// Free entry slots in a directory: the first slot whose first byte is 0, along
// the directory's chain of blocks, growing a subdirectory by one block when
// every slot is taken. The volume directory never grows.
//
// Each directory remembers how far its chain has been searched (see
// free_slot_hint), so adding many entries to one folder walks its chain once.
#pragma once

#include "prodos/entry.h"
#include "prodos/entry_codec.h"
#include "support/status.h"

struct prodos_image;

inline constexpr int volume_directory_key_block = 2;
// Blocks 2-5 belong to the volume directory on every volume, whatever its chain says.
inline constexpr int last_fixed_volume_directory_block = 5;

// Slot n of a directory block begins at 4 + (n - 1) * 39: slot 1 of a key
// block is its header.
inline int entry_offset_of(int slot_number) { return directory_first_slot + entry_size * (slot_number - 1); }

struct entry_slot {
  int slot_block = 0;
  int slot_number = 0;          // 1-based within slot_block
  int directory_key_block = 0;  // where the caller counts the new entry
};

// The key block of a folder's directory, or of the volume directory for nullptr.
inline int directory_key_block_of(const file_descriptive_entry* folder) {
  return folder != nullptr ? folder->key_pointer_block : volume_directory_key_block;
}

// Finds a free slot in `folder`'s directory (nullptr: the volume directory).
// Fails with no_space and "  Error : Volume Directory is full.\n", with the
// failure of allocate_blocks when a full subdirectory cannot grow, or with
// damaged and "  Error : Damaged directory '%s'.\n" when the directory's chain
// leaves the volume or loops, or its header does not describe 39-byte entries.
// Growing writes the new block, links it after the chain's last block and adds
// one block and 512 bytes to the folder's entry, on the volume and in memory.
status find_entry_slot(prodos_image& image, file_descriptive_entry* folder, entry_slot& slot);

// Writes a new entry into the slot found; the name field past the name keeps
// what the slot held.
void write_entry_in_slot(prodos_image& image, const entry_slot& slot, const stored_entry& entry);

// A command that clears a slot of a directory calls this so that the slot is
// found again by the next search.
void forget_free_slot(prodos_image& image, int directory_key_block);

// Adds `delta` to the 16-bit file count of the directory header in its key block.
void add_to_file_count(prodos_image& image, int directory_key_block, int delta);
