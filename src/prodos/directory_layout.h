// Byte offsets of the directory structures that the commands changing a volume
// write in place: the 39-byte entry, the headers in a directory's key block and
// the links of every directory block. The decoder reads the same fields.
#pragma once

#include <cstddef>

// Every directory block: links to its neighbours in the chain.
inline constexpr size_t directory_previous_link = 0;
inline constexpr size_t directory_next_link = 2;
inline constexpr int directory_first_slot = 4;  // the first entry of a block that is not a key block

// Within a 39-byte entry.
inline constexpr size_t entry_kind_and_length = 0;  // storage type << 4 | name length
inline constexpr size_t entry_name_field = 1;       // 15 bytes, upper case
inline constexpr size_t entry_key_block = 17;
inline constexpr size_t entry_creation_words = 24;  // date, then time
inline constexpr size_t entry_lowercase_word = 28;
inline constexpr size_t entry_modification_words = 33;  // date, then time
inline constexpr size_t entry_header_pointer = 37;  // key block of the holding directory

// Within a directory's key block (the header is the first slot, from byte 4).
inline constexpr size_t header_kind_and_length = 4;
inline constexpr size_t header_name_field = 5;
inline constexpr size_t volume_modification_words = 22;  // date, then time
inline constexpr size_t volume_lowercase_word = 26;
inline constexpr size_t header_creation_words = 28;  // date, then time
inline constexpr size_t folder_lowercase_word = 32;
inline constexpr size_t header_entry_length = 35;
inline constexpr size_t header_entries_per_block = 36;
inline constexpr size_t header_file_count = 37;
inline constexpr size_t volume_bitmap_pointer = 39;
inline constexpr size_t volume_total_blocks = 41;
// The total_blocks field is 16 bits: a file of 65,536 blocks holds a volume of 65,535.
inline constexpr int largest_total_blocks = 0xFFFF;
inline constexpr size_t folder_parent_block = 39;        // the block holding the folder's entry
inline constexpr size_t folder_parent_entry_number = 41;  // its slot number there, from 1
