// The byte layout of ProDOS directories, and the one place that reads and
// writes it: the links of every directory block, the 39-byte file entry, the
// volume directory header, a subdirectory header and the fork entries of an
// extended file's key block. Numbers are little-endian. Nothing read is
// validated: every value is taken as stored.
//
// Each structure has one record of its fields as stored (names as the bytes
// that hold them, date and time as their words) with one decode and one
// encode. A change to some fields of a structure on the volume decodes it,
// changes the record and encodes it again: the bytes of the other fields come
// out as they were.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "prodos/entry.h"
#include "prodos/name_rules.h"
#include "support/bytes.h"

struct prodos_image;
struct listing_memo;

// Every directory block: links to its neighbours in the chain, then its entries.
inline constexpr size_t directory_previous_link = 0;
inline constexpr size_t directory_next_link = 2;
inline constexpr int directory_first_slot = 4;  // the first entry of a block that is not a key block

// Within a 39-byte file entry.
namespace file_entry_field {
inline constexpr size_t storage_type_and_name_length = 0;  // storage type << 4 | name length
inline constexpr size_t file_name = 1;                     // 15 bytes, upper case
inline constexpr size_t file_type = 16;
inline constexpr size_t key_pointer_block = 17;
inline constexpr size_t blocks_used = 19;
inline constexpr size_t eof_location = 21;  // 24 bits
inline constexpr size_t file_creation_date = 24;
inline constexpr size_t file_creation_time = 26;
inline constexpr size_t lowercase = 28;  // the version bytes, version_created then min_version
inline constexpr size_t access = 30;
inline constexpr size_t file_aux_type = 31;
inline constexpr size_t file_modification_date = 33;
inline constexpr size_t file_modification_time = 35;
inline constexpr size_t header_pointer_block = 37;  // key block of the holding directory
}  // namespace file_entry_field

// Within a directory's key block: the fields that both kinds of header hold
// (the header is the key block's first slot, from byte 4).
namespace header_field {
inline constexpr size_t storage_type_and_name_length = 4;
inline constexpr size_t name = 5;  // 15 bytes, upper case
inline constexpr size_t creation_date = 28;
inline constexpr size_t creation_time = 30;
inline constexpr size_t access = 34;
inline constexpr size_t entry_length = 35;
inline constexpr size_t entries_per_block = 36;
inline constexpr size_t file_count = 37;
}  // namespace header_field

// Within the volume directory's key block, besides the shared fields.
namespace volume_header_field {
inline constexpr size_t volume_modification_date = 22;
inline constexpr size_t volume_modification_time = 24;
inline constexpr size_t lowercase = 26;
inline constexpr size_t version_created = 32;
inline constexpr size_t min_version = 33;
inline constexpr size_t bitmap_block = 39;
inline constexpr size_t total_blocks = 41;
}  // namespace volume_header_field

// Within a folder's key block, besides the shared fields.
namespace subdirectory_header_field {
inline constexpr size_t reserved_byte = 20;         // not read; a new folder gets 0x76 there
inline constexpr size_t lowercase = 32;             // overlays the version bytes
inline constexpr size_t parent_pointer_block = 39;  // the block holding the folder's entry
inline constexpr size_t parent_entry_number = 41;   // its slot number there, from 1
inline constexpr size_t parent_entry_length = 42;
}  // namespace subdirectory_header_field

// Within an extended file's key block: a fork entry (storage type, key block,
// blocks used, end of file) for each fork and two Finder information entries.
inline constexpr int data_fork_mini_entry = 0;
inline constexpr int resource_fork_mini_entry = 256;
inline constexpr size_t finder_info_1 = 8;
inline constexpr size_t finder_info_2 = 26;
inline constexpr size_t finder_info_size = 18;
// Within a fork entry.
namespace mini_entry_field {
inline constexpr size_t storage_type = 0;
inline constexpr size_t key_block = 1;
inline constexpr size_t blocks_used = 3;
inline constexpr size_t eof = 5;  // 24 bits
}  // namespace mini_entry_field

// Every name field: up to 15 upper-case bytes, no terminator.
inline constexpr size_t name_field_size = 15;

// The total_blocks field is 16 bits: a file of 65,536 blocks holds a volume of 65,535.
inline constexpr int largest_total_blocks = 0xFFFF;

// A stored name: its bytes up to its length or its first NUL byte, whichever
// comes first (a damaged entry can hold a NUL, and every text made from the
// name must end where its printed form ends).
inline std::string_view stored_name_at(const uint8_t* field, int name_length) {
  const char* name = reinterpret_cast<const char*>(field);
  return {name, strnlen(name, static_cast<size_t>(name_length))};
}

// Only the name's own bytes are written; the rest of the 15-byte field keeps
// what it held. The name may lie in the bytes it is written to.
inline void store_name_at(uint8_t* field, std::string_view name) {
  if (name.empty()) return;  // an empty view may hold no address at all
  std::memmove(field, name.data(), std::min(name.size(), name_field_size));
}

// A date word, then its time word.
inline prodos_date_time stored_moment_at(const uint8_t* bytes, size_t date_offset) {
  return {static_cast<uint16_t>(read_u16(bytes, date_offset)), static_cast<uint16_t>(read_u16(bytes, date_offset + 2))};
}

inline void store_moment_at(uint8_t* bytes, size_t date_offset, prodos_date_time moment) {
  write_u16(bytes, date_offset, moment.date_word);
  write_u16(bytes, date_offset + 2, moment.time_word);
}

// ---- The 39-byte file entry ----

// The fields of a file entry as stored. The name views the bytes decoded (or
// the text to be written): it lives as long as they do.
struct stored_entry {
  uint8_t storage_type = 0;  // 4 bits
  uint8_t name_length = 0;   // 4 bits
  std::string_view file_name;
  uint8_t file_type = 0;
  uint16_t key_pointer_block = 0;
  uint16_t blocks_used = 0;
  uint32_t eof_location = 0;  // 24 bits
  prodos_date_time file_creation;
  uint16_t lowercase = 0;  // the version bytes: version_created, min_version
  uint8_t access = 0;
  uint16_t file_aux_type = 0;
  prodos_date_time file_modification;
  uint16_t header_pointer_block = 0;
};

inline stored_entry decode_stored_entry(std::span<const uint8_t, entry_size> entry_bytes) {
  namespace field = file_entry_field;
  const uint8_t* bytes = entry_bytes.data();
  stored_entry entry;
  entry.storage_type = static_cast<uint8_t>(bytes[field::storage_type_and_name_length] >> 4);
  entry.name_length = static_cast<uint8_t>(bytes[field::storage_type_and_name_length] & 0x0F);
  entry.file_name = stored_name_at(bytes + field::file_name, entry.name_length);
  entry.file_type = bytes[field::file_type];
  entry.key_pointer_block = static_cast<uint16_t>(read_u16(bytes, field::key_pointer_block));
  entry.blocks_used = static_cast<uint16_t>(read_u16(bytes, field::blocks_used));
  entry.eof_location = static_cast<uint32_t>(read_u24(bytes, field::eof_location));
  entry.file_creation = stored_moment_at(bytes, field::file_creation_date);
  entry.lowercase = static_cast<uint16_t>(read_u16(bytes, field::lowercase));
  entry.access = bytes[field::access];
  entry.file_aux_type = static_cast<uint16_t>(read_u16(bytes, field::file_aux_type));
  entry.file_modification = stored_moment_at(bytes, field::file_modification_date);
  entry.header_pointer_block = static_cast<uint16_t>(read_u16(bytes, field::header_pointer_block));
  return entry;
}

inline void encode_stored_entry(const stored_entry& entry, std::span<uint8_t, entry_size> entry_bytes) {
  namespace field = file_entry_field;
  uint8_t* bytes = entry_bytes.data();
  bytes[field::storage_type_and_name_length] = static_cast<uint8_t>((entry.storage_type << 4) |
                                                                    (entry.name_length & 0x0F));
  store_name_at(bytes + field::file_name, entry.file_name);
  bytes[field::file_type] = entry.file_type;
  write_u16(bytes, field::key_pointer_block, entry.key_pointer_block);
  write_u16(bytes, field::blocks_used, entry.blocks_used);
  write_u24(bytes, field::eof_location, entry.eof_location);
  store_moment_at(bytes, field::file_creation_date, entry.file_creation);
  write_u16(bytes, field::lowercase, entry.lowercase);
  bytes[field::access] = entry.access;
  write_u16(bytes, field::file_aux_type, entry.file_aux_type);
  store_moment_at(bytes, field::file_modification_date, entry.file_modification);
  write_u16(bytes, field::header_pointer_block, entry.header_pointer_block);
}

// The 39 bytes of the entry at `offset` of a directory block.
inline std::span<uint8_t, entry_size> entry_bytes_at(std::array<uint8_t, 512>& block, size_t offset) {
  return std::span<uint8_t, 512>(block).subspan(offset).first<entry_size>();
}
inline std::span<const uint8_t, entry_size> entry_bytes_at(std::span<const uint8_t, 512> block, size_t offset) {
  return block.subspan(offset).first<entry_size>();
}

// Whether the slot holds no entry: a storage type and name length of zero.
inline bool is_free_entry_slot(std::span<const uint8_t, entry_size> entry_bytes) {
  return entry_bytes[file_entry_field::storage_type_and_name_length] == 0;
}

// Decodes one 39-byte entry as stored, without its block statistics.
std::unique_ptr<file_descriptive_entry> decode_entry_record(std::span<const uint8_t> entry_bytes);

// Decodes one 39-byte entry and computes its block statistics (with the load's
// memo when one is given: see listing_memo). Returns nullptr after a message on
// failure.
std::unique_ptr<file_descriptive_entry> decode_file_entry(const prodos_image& image,
                                                          std::span<const uint8_t> entry_bytes,
                                                          listing_memo* memo = nullptr);

// ---- The volume directory header (block 2) ----

struct stored_volume_header {
  uint16_t previous_block = 0;
  uint16_t next_block = 0;
  uint8_t storage_type = 0;
  uint8_t name_length = 0;
  std::string_view volume_name;
  prodos_date_time volume_modification;
  uint16_t lowercase = 0;
  prodos_date_time volume_creation;
  uint8_t version_created = 0;
  uint8_t min_version = 0;
  uint8_t access = 0;
  uint8_t entry_length = 0;
  uint8_t entries_per_block = 0;
  uint16_t file_count = 0;
  uint16_t bitmap_block = 0;
  uint16_t total_blocks = 0;
};

stored_volume_header decode_stored_volume_header(std::span<const uint8_t, 512> block);
void encode_stored_volume_header(const stored_volume_header& header, std::span<uint8_t, 512> block);

// The record the volume keeps (entry.h), names and case applied.
volume_directory_header decode_volume_header(std::span<const uint8_t, 512> block);

// ---- A subdirectory header (a folder's key block) ----

struct stored_subdirectory_header {
  uint16_t previous_block = 0;
  uint16_t next_block = 0;
  uint8_t storage_type = 0;
  uint8_t name_length = 0;
  std::string_view folder_name;
  uint8_t reserved_byte = 0;
  prodos_date_time folder_creation;
  uint16_t lowercase = 0;  // the version bytes: version_created, min_version
  uint8_t access = 0;
  uint8_t entry_length = 0;
  uint8_t entries_per_block = 0;
  uint16_t file_count = 0;
  uint16_t parent_pointer_block = 0;
  uint8_t parent_entry_number = 0;
  uint8_t parent_entry_length = 0;
};

stored_subdirectory_header decode_stored_subdirectory_header(std::span<const uint8_t, 512> block);
void encode_stored_subdirectory_header(const stored_subdirectory_header& header, std::span<uint8_t, 512> block);

// What the scan and the listing read of a folder's header.
subdirectory_header decode_subdirectory_header(std::span<const uint8_t, 512> block);

// ---- Fields that both kinds of header hold at the same place ----

inline int stored_entry_length(std::span<const uint8_t, 512> key_block) {
  return key_block[header_field::entry_length];
}
inline int stored_entries_per_block(std::span<const uint8_t, 512> key_block) {
  return key_block[header_field::entries_per_block];
}
inline int stored_file_count(std::span<const uint8_t, 512> key_block) {
  return read_u16(key_block.data(), header_field::file_count);
}
inline void store_file_count(std::span<uint8_t, 512> key_block, int count) {
  write_u16(key_block.data(), header_field::file_count, static_cast<uint32_t>(count));
}

// ---- The fork entries of an extended file's key block ----

// A fork's entry in an extended file's key block.
struct mini_entry {
  int storage_type;  // the low four bits of its byte, when read
  int key_block;
  int blocks_used;
  int eof;
};

// The fork entry at `offset`: data_fork_mini_entry or resource_fork_mini_entry.
mini_entry read_mini_entry(std::span<const uint8_t, 512> key_block, int offset);
void write_mini_entry(const mini_entry& fork, std::span<uint8_t, 512> key_block, int offset);
