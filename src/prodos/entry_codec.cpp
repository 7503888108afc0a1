#include "prodos/entry_codec.h"

#include "prodos/block_maps.h"
#include "prodos/entry_decoding.h"

std::unique_ptr<file_descriptive_entry> decode_entry_record(std::span<const uint8_t> entry_bytes) {
  stored_entry stored = decode_stored_entry(entry_bytes.first<entry_size>());
  auto entry = std::make_unique<file_descriptive_entry>();
  entry->storage_type = stored.storage_type;
  entry->name_length = stored.name_length;
  entry->file_name = stored.file_name;
  entry->file_type = stored.file_type;
  entry->key_pointer_block = stored.key_pointer_block;
  entry->blocks_used = stored.blocks_used;
  entry->eof_location = stored.eof_location;
  entry->file_creation_date = decode_prodos_date(stored.file_creation.date_word);
  entry->file_creation_time = decode_prodos_time(stored.file_creation.time_word);
  entry->lowercase = stored.lowercase;
  entry->access = stored.access;
  entry->file_aux_type = stored.file_aux_type;
  entry->file_modification_date = decode_prodos_date(stored.file_modification.date_word);
  entry->file_modification_time = decode_prodos_time(stored.file_modification.time_word);
  entry->header_pointer_block = stored.header_pointer_block;
  return entry;
}

std::unique_ptr<file_descriptive_entry> decode_file_entry(const prodos_image& image,
                                                          std::span<const uint8_t> entry_bytes, listing_memo* memo) {
  auto entry = decode_entry_record(entry_bytes);
  if (get_entry_block_usage(image, *entry, memo) != 0) return nullptr;
  return entry;
}

namespace {

// The storage type and name length, which begin both kinds of header.
struct header_start {
  uint16_t previous_block;
  uint16_t next_block;
  uint8_t storage_type;
  uint8_t name_length;
  std::string_view name;
};

header_start decode_header_start(const uint8_t* bytes) {
  uint8_t kind_and_length = bytes[header_field::storage_type_and_name_length];
  auto length = static_cast<uint8_t>(kind_and_length & 0x0F);
  return {static_cast<uint16_t>(read_u16(bytes, directory_previous_link)),
          static_cast<uint16_t>(read_u16(bytes, directory_next_link)), static_cast<uint8_t>(kind_and_length >> 4),
          length, stored_name_at(bytes + header_field::name, length)};
}

void encode_header_start(const header_start& start, uint8_t* bytes) {
  write_u16(bytes, directory_previous_link, start.previous_block);
  write_u16(bytes, directory_next_link, start.next_block);
  bytes[header_field::storage_type_and_name_length] = static_cast<uint8_t>((start.storage_type << 4) |
                                                                           (start.name_length & 0x0F));
  store_name_at(bytes + header_field::name, start.name);
}

}  // namespace

stored_volume_header decode_stored_volume_header(std::span<const uint8_t, 512> block) {
  namespace field = volume_header_field;
  const uint8_t* bytes = block.data();
  header_start start = decode_header_start(bytes);
  stored_volume_header header;
  header.previous_block = start.previous_block;
  header.next_block = start.next_block;
  header.storage_type = start.storage_type;
  header.name_length = start.name_length;
  header.volume_name = start.name;
  header.volume_modification = stored_moment_at(bytes, field::volume_modification_date);
  header.lowercase = static_cast<uint16_t>(read_u16(bytes, field::lowercase));
  header.volume_creation = stored_moment_at(bytes, header_field::creation_date);
  header.version_created = bytes[field::version_created];
  header.min_version = bytes[field::min_version];
  header.access = bytes[header_field::access];
  header.entry_length = bytes[header_field::entry_length];
  header.entries_per_block = bytes[header_field::entries_per_block];
  header.file_count = static_cast<uint16_t>(read_u16(bytes, header_field::file_count));
  header.bitmap_block = static_cast<uint16_t>(read_u16(bytes, field::bitmap_block));
  header.total_blocks = static_cast<uint16_t>(read_u16(bytes, field::total_blocks));
  return header;
}

void encode_stored_volume_header(const stored_volume_header& header, std::span<uint8_t, 512> block) {
  namespace field = volume_header_field;
  uint8_t* bytes = block.data();
  encode_header_start({header.previous_block, header.next_block, header.storage_type, header.name_length,
                       header.volume_name},
                      bytes);
  store_moment_at(bytes, field::volume_modification_date, header.volume_modification);
  write_u16(bytes, field::lowercase, header.lowercase);
  store_moment_at(bytes, header_field::creation_date, header.volume_creation);
  bytes[field::version_created] = header.version_created;
  bytes[field::min_version] = header.min_version;
  bytes[header_field::access] = header.access;
  bytes[header_field::entry_length] = header.entry_length;
  bytes[header_field::entries_per_block] = header.entries_per_block;
  write_u16(bytes, header_field::file_count, header.file_count);
  write_u16(bytes, field::bitmap_block, header.bitmap_block);
  write_u16(bytes, field::total_blocks, header.total_blocks);
}

volume_directory_header decode_volume_header(std::span<const uint8_t, 512> block) {
  stored_volume_header stored = decode_stored_volume_header(block);
  volume_directory_header header;
  header.storage_type = stored.storage_type;
  header.name_length = stored.name_length;
  header.volume_name = std::string(stored.volume_name);
  header.lowercase = stored.lowercase;
  header.volume_name_case = apply_name_case(header.volume_name, header.lowercase);
  header.volume_creation_date = decode_prodos_date(stored.volume_creation.date_word);
  header.volume_creation_time = decode_prodos_time(stored.volume_creation.time_word);
  header.version_created = stored.version_created;
  header.min_version = stored.min_version;
  header.access = stored.access;
  header.entry_length = stored.entry_length;
  header.entries_per_block = stored.entries_per_block;
  header.file_count = stored.file_count;
  header.bitmap_block = stored.bitmap_block;
  header.total_blocks = stored.total_blocks;
  return header;
}

stored_subdirectory_header decode_stored_subdirectory_header(std::span<const uint8_t, 512> block) {
  namespace field = subdirectory_header_field;
  const uint8_t* bytes = block.data();
  header_start start = decode_header_start(bytes);
  stored_subdirectory_header header;
  header.previous_block = start.previous_block;
  header.next_block = start.next_block;
  header.storage_type = start.storage_type;
  header.name_length = start.name_length;
  header.folder_name = start.name;
  header.reserved_byte = bytes[field::reserved_byte];
  header.folder_creation = stored_moment_at(bytes, header_field::creation_date);
  header.lowercase = static_cast<uint16_t>(read_u16(bytes, field::lowercase));
  header.access = bytes[header_field::access];
  header.entry_length = bytes[header_field::entry_length];
  header.entries_per_block = bytes[header_field::entries_per_block];
  header.file_count = static_cast<uint16_t>(read_u16(bytes, header_field::file_count));
  header.parent_pointer_block = static_cast<uint16_t>(read_u16(bytes, field::parent_pointer_block));
  header.parent_entry_number = bytes[field::parent_entry_number];
  header.parent_entry_length = bytes[field::parent_entry_length];
  return header;
}

void encode_stored_subdirectory_header(const stored_subdirectory_header& header, std::span<uint8_t, 512> block) {
  namespace field = subdirectory_header_field;
  uint8_t* bytes = block.data();
  encode_header_start({header.previous_block, header.next_block, header.storage_type, header.name_length,
                       header.folder_name},
                      bytes);
  bytes[field::reserved_byte] = header.reserved_byte;
  store_moment_at(bytes, header_field::creation_date, header.folder_creation);
  write_u16(bytes, field::lowercase, header.lowercase);
  bytes[header_field::access] = header.access;
  bytes[header_field::entry_length] = header.entry_length;
  bytes[header_field::entries_per_block] = header.entries_per_block;
  write_u16(bytes, header_field::file_count, header.file_count);
  write_u16(bytes, field::parent_pointer_block, header.parent_pointer_block);
  bytes[field::parent_entry_number] = header.parent_entry_number;
  bytes[field::parent_entry_length] = header.parent_entry_length;
}

subdirectory_header decode_subdirectory_header(std::span<const uint8_t, 512> block) {
  stored_subdirectory_header stored = decode_stored_subdirectory_header(block);
  subdirectory_header header;
  header.entry_length = stored.entry_length;
  header.entries_per_block = stored.entries_per_block;
  header.file_count = stored.file_count;
  return header;
}

mini_entry read_mini_entry(std::span<const uint8_t, 512> key_block, int offset) {
  namespace field = mini_entry_field;
  const uint8_t* bytes = key_block.data() + offset;
  return {bytes[field::storage_type] & 0x0F, read_u16(bytes, field::key_block), read_u16(bytes, field::blocks_used),
          read_u24(bytes, field::eof)};
}

void write_mini_entry(const mini_entry& fork, std::span<uint8_t, 512> key_block, int offset) {
  namespace field = mini_entry_field;
  uint8_t* bytes = key_block.data() + offset;
  bytes[field::storage_type] = static_cast<uint8_t>(fork.storage_type);
  write_u16(bytes, field::key_block, static_cast<uint32_t>(fork.key_block));
  write_u16(bytes, field::blocks_used, static_cast<uint32_t>(fork.blocks_used));
  write_u24(bytes, field::eof, static_cast<uint32_t>(fork.eof));
}
