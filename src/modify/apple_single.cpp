#include "modify/apple_single.h"

#include <algorithm>
#include <vector>

namespace {

// The fixed header: magic, version, 16 filler bytes, the entry count.
constexpr size_t magic_offset = 0;
constexpr size_t version_offset = 4;
constexpr size_t entry_count_offset = 24;
constexpr size_t descriptors_offset = 26;
constexpr size_t descriptor_size = 12;  // entry ID, offset, length

constexpr uint32_t apple_single_magic = 0x00051600;
constexpr uint32_t version_1 = 0x00010000;
constexpr uint32_t version_2 = 0x00020000;

constexpr uint32_t data_fork_id = 1;
constexpr uint32_t resource_fork_id = 2;
constexpr uint32_t file_dates_id = 8;
constexpr uint32_t prodos_info_id = 11;

constexpr size_t file_dates_length = 8;   // creation, modification (backup, access follow)
constexpr size_t prodos_info_length = 8;  // access, file type, aux type
constexpr uint32_t unknown_date = 0x80000000;

uint32_t read_be32(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint32_t>(bytes[offset]) << 24 | static_cast<uint32_t>(bytes[offset + 1]) << 16 |
         static_cast<uint32_t>(bytes[offset + 2]) << 8 | bytes[offset + 3];
}

uint16_t read_be16(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

std::optional<int32_t> known_date(uint32_t value) {
  if (value == unknown_date) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Takes one entry into the result; false when it makes the header damaged.
bool take_entry(uint32_t id, std::span<const uint8_t> entry, apple_single_file& file) {
  switch (id) {
    case data_fork_id:
    case resource_fork_id:
      if (entry.size() > largest_apple_single_fork) return false;
      if (id == data_fork_id)
        file.data_fork = entry;
      else
        file.resource_fork = entry;
      return true;
    case file_dates_id:
      if (entry.size() < file_dates_length) return false;
      file.creation_seconds = known_date(read_be32(entry, 0));
      file.modification_seconds = known_date(read_be32(entry, 4));
      return true;
    case prodos_info_id:
      if (entry.size() < prodos_info_length) return false;
      file.prodos = apple_single_file::prodos_info{read_be16(entry, 0), read_be16(entry, 2), read_be32(entry, 4)};
      return true;
    default:  // names, comments, icons, other systems' information
      return true;
  }
}

}  // namespace

bool is_apple_single(std::span<const uint8_t> bytes) {
  if (bytes.size() < version_offset + 4 || read_be32(bytes, magic_offset) != apple_single_magic) return false;
  uint32_t version = read_be32(bytes, version_offset);
  return version == version_1 || version == version_2;
}

std::optional<apple_single_file> parse_apple_single(std::span<const uint8_t> bytes) {
  if (!is_apple_single(bytes) || bytes.size() < descriptors_offset) return std::nullopt;
  size_t entry_count = read_be16(bytes, entry_count_offset);
  if (entry_count * descriptor_size > bytes.size() - descriptors_offset) return std::nullopt;

  apple_single_file file;
  std::vector<uint32_t> ids;
  ids.reserve(entry_count);
  for (size_t index = 0; index < entry_count; ++index) {
    size_t descriptor = descriptors_offset + index * descriptor_size;
    uint32_t id = read_be32(bytes, descriptor);
    // 64-bit sums: an offset and a length near 4 GB must not wrap into the file.
    uint64_t offset = read_be32(bytes, descriptor + 4);
    uint64_t length = read_be32(bytes, descriptor + 8);
    if (offset + length > bytes.size()) return std::nullopt;
    ids.push_back(id);
    if (!take_entry(id, bytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(length)), file))
      return std::nullopt;
  }
  // Two entries of one kind leave no way to tell which one the file means.
  std::sort(ids.begin(), ids.end());
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return std::nullopt;
  return file;
}
