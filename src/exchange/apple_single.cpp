#include "exchange/apple_single.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// The fixed header: magic, version, 16 bytes (version 1: the home file system,
// version 2: filler), the entry count.
constexpr size_t magic_offset = 0;
constexpr size_t version_offset = 4;
constexpr size_t home_file_system_offset = 8;
constexpr size_t home_file_system_length = 16;
constexpr size_t entry_count_offset = 24;
constexpr size_t descriptors_offset = 26;
constexpr size_t descriptor_size = 12;  // entry ID, offset, length

constexpr uint32_t apple_single_magic = 0x00051600;
constexpr uint32_t version_1 = 0x00010000;
constexpr uint32_t version_2 = 0x00020000;
constexpr std::string_view prodos_home = "ProDOS";  // padded with blanks

constexpr uint32_t data_fork_id = 1;
constexpr uint32_t resource_fork_id = 2;
constexpr uint32_t file_info_id = 7;  // version 1, laid out by the home file system
constexpr uint32_t file_dates_id = 8;
constexpr uint32_t prodos_info_id = 11;

constexpr size_t file_dates_length = 8;   // creation, modification (backup, access follow)
constexpr size_t prodos_info_length = 8;  // access (16-bit), file type (16-bit), aux type (32-bit)
// ProDOS File Info: creation date and time, modification date and time (ProDOS
// words), then the fields of entry 11.
constexpr size_t prodos_file_info_length = 16;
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

// Version 1 names the file system whose File Info layout entry 7 has.
bool has_prodos_home(std::span<const uint8_t> bytes) {
  if (read_be32(bytes, version_offset) != version_1) return false;
  std::span<const uint8_t> home = bytes.subspan(home_file_system_offset, home_file_system_length);
  if (!std::equal(prodos_home.begin(), prodos_home.end(), home.begin())) return false;
  return std::all_of(home.begin() + prodos_home.size(), home.end(),
                     [](uint8_t byte) { return byte == ' ' || byte == 0; });
}

// Access, file type and auxiliary type as entry 11 and entry 7 store them;
// nothing when ProDOS cannot hold one of them.
std::optional<apple_single_file::prodos_info> prodos_info_at(std::span<const uint8_t> entry, size_t offset) {
  uint16_t access = read_be16(entry, offset);
  uint16_t file_type = read_be16(entry, offset + 2);
  uint32_t aux_type = read_be32(entry, offset + 4);
  if (access > 0xFF || file_type > 0xFF || aux_type > 0xFFFF) return std::nullopt;
  return apple_single_file::prodos_info{static_cast<uint8_t>(access), static_cast<uint8_t>(file_type),
                                        static_cast<uint16_t>(aux_type)};
}

// What the entries give before they are combined: entry 11 wins over entry 7.
struct taken_entries {
  apple_single_file file;
  std::optional<apple_single_file::prodos_info> file_info_prodos;  // entry 7
};

// Takes one entry into the result; false when it makes the header damaged.
bool take_entry(uint32_t id, std::span<const uint8_t> entry, bool prodos_home_file, taken_entries& taken) {
  apple_single_file& file = taken.file;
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
      file.prodos = prodos_info_at(entry, 0);
      return file.prodos.has_value();
    case file_info_id:
      if (!prodos_home_file) return true;  // another file system's layout
      if (entry.size() < prodos_file_info_length) return false;
      file.prodos_words = apple_single_file::prodos_dates{read_be16(entry, 0), read_be16(entry, 2), read_be16(entry, 4),
                                                          read_be16(entry, 6)};
      taken.file_info_prodos = prodos_info_at(entry, 8);
      return taken.file_info_prodos.has_value();
    default:  // names, comments, icons, other systems' information
      return true;
  }
}

struct entry_place {
  uint32_t id;
  uint64_t offset;
  uint64_t length;
};

// Every byte belongs to the header or to one entry at most; holes between
// entries are allowed, but not a file that is mostly hole (a magic number, a
// version and kilobytes of zeros).
bool places_are_sound(std::vector<entry_place>& places, uint64_t header_end, uint64_t file_size) {
  std::sort(places.begin(), places.end(),
            [](const entry_place& a, const entry_place& b) { return a.offset < b.offset; });
  uint64_t held = header_end;
  uint64_t previous_end = header_end;
  for (const entry_place& place : places) {
    if (place.length == 0) continue;  // holds no byte, wherever it points
    if (place.offset < previous_end) return false;
    previous_end = place.offset + place.length;
    held += place.length;
  }
  uint64_t unheld = file_size - held;
  return unheld <= apple_single_slack || unheld <= held;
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
  bool prodos_home_file = has_prodos_home(bytes);

  taken_entries taken;
  std::vector<entry_place> places;
  places.reserve(entry_count);
  for (size_t index = 0; index < entry_count; ++index) {
    size_t descriptor = descriptors_offset + index * descriptor_size;
    uint32_t id = read_be32(bytes, descriptor);
    // 64-bit sums: an offset and a length near 4 GB must not wrap into the file.
    uint64_t offset = read_be32(bytes, descriptor + 4);
    uint64_t length = read_be32(bytes, descriptor + 8);
    if (offset + length > bytes.size()) return std::nullopt;
    places.push_back({id, offset, length});
    if (!take_entry(id, bytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(length)), prodos_home_file,
                    taken))
      return std::nullopt;
  }
  // Two entries of one kind leave no way to tell which one the file means.
  std::vector<uint32_t> ids;
  ids.reserve(places.size());
  for (const entry_place& place : places) ids.push_back(place.id);
  std::sort(ids.begin(), ids.end());
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return std::nullopt;
  if (!places_are_sound(places, descriptors_offset + entry_count * descriptor_size, bytes.size())) return std::nullopt;

  if (!taken.file.prodos) taken.file.prodos = taken.file_info_prodos;
  return taken.file;
}
