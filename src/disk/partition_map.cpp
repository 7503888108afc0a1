#include "disk/partition_map.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "support/text_compare.h"

namespace {

using block_buffer = std::array<uint8_t, device_block_size>;

block_buffer read_one(const block_device& drive, int block) {
  block_buffer bytes{};
  if (block >= 0 && block < drive.block_count()) drive.read_blocks(block, 1, bytes.data());
  return bytes;
}

uint32_t big_u16(const uint8_t* at) { return static_cast<uint32_t>(at[0] << 8 | at[1]); }
uint32_t big_u32(const uint8_t* at) { return big_u16(at) << 16 | big_u16(at + 2); }
uint32_t little_u32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

// A name or type field: its text up to the first zero byte, each byte that is
// no printable ASCII shown as '?' (the text is printed, and comes from the image).
std::string field_text(const uint8_t* at, size_t length) {
  std::string text;
  for (size_t i = 0; i < length && at[i] != 0; ++i)
    text += at[i] >= 0x20 && at[i] < 0x7F ? static_cast<char>(at[i]) : '?';
  return text;
}

std::string number_text(int64_t value) { return std::to_string(value); }

partition_map damaged(partition_scheme scheme, std::string damage) {
  partition_map map;
  map.scheme = scheme;
  map.damage = std::move(damage);
  return map;
}

// A partition as the map gives it, checked against the drive before its
// numbers are taken as int.
struct map_entry {
  uint64_t first = 0;
  uint64_t count = 0;
  std::string type;
  std::string name;
  bool may_hold_volume = true;
  bool is_map = false;  // the Apple Partition Map's entry for the map itself
};

// The entries as partitions, once no entry reaches past the drive, into the
// map's own blocks (0 to `map_end` - 1), or into another entry.
partition_map checked_map(partition_scheme scheme, const std::vector<map_entry>& entries, uint64_t map_end,
                          int drive_blocks) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const map_entry& entry = entries[i];
    std::string which = "partition " + number_text(static_cast<int64_t>(i) + 1);
    if (entry.first > static_cast<uint64_t>(drive_blocks) || entry.count > drive_blocks - entry.first)
      return damaged(scheme, which + " reaches past the end of the drive, at block " +
                                 number_text(static_cast<int64_t>(drive_blocks)));
    if (!entry.is_map && entry.count > 0 && entry.first < map_end)
      return damaged(scheme, which + " overlaps the partition map");
  }
  // Sorted by their first block, two entries overlap exactly when one of them
  // begins before the one before it ends.
  std::vector<size_t> order;
  for (size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].is_map && entries[i].count > 0) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return entries[a].first < entries[b].first; });
  for (size_t k = 1; k < order.size(); ++k) {
    const map_entry& before = entries[order[k - 1]];
    if (entries[order[k]].first < before.first + before.count)
      return damaged(scheme, "partitions " + number_text(static_cast<int64_t>(std::min(order[k - 1], order[k])) + 1) +
                                 " and " + number_text(static_cast<int64_t>(std::max(order[k - 1], order[k])) + 1) +
                                 " overlap");
  }
  partition_map map;
  map.scheme = scheme;
  for (size_t i = 0; i < entries.size(); ++i) {
    const map_entry& entry = entries[i];
    map.partitions.push_back({.number = static_cast<int>(i) + 1,
                              .first_block = static_cast<int>(entry.first),
                              .block_count = static_cast<int>(entry.count),
                              .type = entry.type,
                              .name = entry.name,
                              .may_hold_volume = entry.may_hold_volume && !entry.is_map});
  }
  return map;
}

// Apple Partition Map: block 0 "ER" and its block size, then from block 1 one
// entry per block: "PM", the number of map entries (in every entry), the first
// block and the block count, a name and a type of 32 bytes each.
constexpr size_t apm_entry_count = 4;
constexpr size_t apm_first_block = 8;
constexpr size_t apm_block_count = 12;
constexpr size_t apm_name = 16;
constexpr size_t apm_type = 48;
constexpr size_t apm_text_length = 32;

bool is_apm(const block_buffer& block_0, const block_buffer& block_1) {
  return block_0[0] == 'E' && block_0[1] == 'R' && block_1[0] == 'P' && block_1[1] == 'M';
}

partition_map read_apm(const block_device& drive, const block_buffer& block_0, const block_buffer& block_1) {
  constexpr partition_scheme scheme = partition_scheme::apple_partition_map;
  uint32_t block_size = big_u16(block_0.data() + 2);
  if (block_size != 0 && block_size != device_block_size)
    return damaged(scheme, "its driver descriptor gives blocks of " + number_text(block_size) + " bytes, not 512");
  uint32_t count = big_u32(block_1.data() + apm_entry_count);
  if (count == 0 || count > most_map_entries)
    return damaged(scheme,
                   "it counts " + number_text(count) + " map entries, not 1 to " + number_text(most_map_entries));
  if (count >= static_cast<uint32_t>(drive.block_count()))
    return damaged(scheme, "its " + number_text(count) + " map entries reach past the end of the drive");
  std::vector<map_entry> entries;
  uint64_t map_end = 1 + static_cast<uint64_t>(count);
  for (uint32_t k = 1; k <= count; ++k) {
    block_buffer bytes = k == 1 ? block_1 : read_one(drive, static_cast<int>(k));
    if (bytes[0] != 'P' || bytes[1] != 'M')
      return damaged(scheme, "map entry " + number_text(k) + " has no \"PM\" signature");
    map_entry entry;
    entry.first = big_u32(bytes.data() + apm_first_block);
    entry.count = big_u32(bytes.data() + apm_block_count);
    entry.name = field_text(bytes.data() + apm_name, apm_text_length);
    entry.type = field_text(bytes.data() + apm_type, apm_text_length);
    entry.may_hold_volume = equals_nocase(entry.type, "Apple_PRODOS");
    entry.is_map = equals_nocase(entry.type, "Apple_partition_map");
    // The map's own entry reserves room for more entries than there are: no
    // other partition may begin inside it either.
    if (entry.is_map && entry.first == 1) map_end = std::max(map_end, entry.first + entry.count);
    entries.push_back(std::move(entry));
  }
  return checked_map(scheme, entries, map_end, drive.block_count());
}

// MicroDrive: magic $CCCA at byte 0, the sizes of two groups of up to eight
// partitions at bytes 12 and 13, each group's first blocks then block counts
// as 32-bit values (of which a count uses the low 24 bits). The first
// partition begins at block 256 at the earliest.
constexpr uint32_t microdrive_magic = 0xCCCA;
constexpr int microdrive_group_size = 8;
constexpr size_t microdrive_group_at[2] = {0x20, 0x80};
constexpr uint64_t microdrive_reserved_blocks = 256;

bool is_microdrive(const block_buffer& block_0) {
  return (static_cast<uint32_t>(block_0[0]) | static_cast<uint32_t>(block_0[1]) << 8) == microdrive_magic;
}

partition_map read_microdrive(const block_buffer& block_0, int drive_blocks) {
  constexpr partition_scheme scheme = partition_scheme::microdrive;
  std::vector<map_entry> entries;
  for (int group = 0; group < 2; ++group) {
    int in_group = block_0[0x0C + static_cast<size_t>(group)];
    if (in_group > microdrive_group_size)
      return damaged(scheme, "its group " + number_text(group + 1) + " counts " + number_text(in_group) +
                                 " partitions, more than 8");
    for (int i = 0; i < in_group; ++i) {
      const uint8_t* firsts = block_0.data() + microdrive_group_at[group];
      map_entry entry;
      entry.first = little_u32(firsts + 4 * i);
      entry.count = little_u32(firsts + 4 * microdrive_group_size + 4 * i) & 0x00FFFFFF;
      entries.push_back(std::move(entry));
    }
  }
  if (entries.empty()) return damaged(scheme, "it counts no partition");
  return checked_map(scheme, entries, microdrive_reserved_blocks, drive_blocks);
}

// FocusDrive: "Parsons Engin." at byte 0, the number of partitions at byte
// 15, from byte 32 one entry of 16 bytes per partition (first block and block
// count, little-endian). Blocks 1 and 2 hold the names, 32 bytes each; the
// first slot holds something else, so partition n's name is in slot n.
constexpr char focus_signature[] = "Parsons Engin.";
constexpr int focus_most_partitions = 30;
constexpr size_t focus_entries_at = 0x20;
constexpr size_t focus_entry_size = 16;
constexpr size_t focus_name_size = 32;
constexpr uint64_t focus_map_blocks = 3;

bool is_focus(const block_buffer& block_0) {
  return std::memcmp(block_0.data(), focus_signature, sizeof focus_signature - 1) == 0;
}

partition_map read_focus(const block_device& drive, const block_buffer& block_0) {
  constexpr partition_scheme scheme = partition_scheme::focus;
  int count = block_0[0x0F];
  if (count == 0 || count > focus_most_partitions)
    return damaged(scheme, "it counts " + number_text(count) + " partitions, not 1 to 30");
  std::array<uint8_t, 2 * device_block_size> names{};
  std::array<block_buffer, 2> name_blocks = {read_one(drive, 1), read_one(drive, 2)};
  std::copy(name_blocks[0].begin(), name_blocks[0].end(), names.begin());
  std::copy(name_blocks[1].begin(), name_blocks[1].end(), names.begin() + device_block_size);
  std::vector<map_entry> entries;
  for (int i = 0; i < count; ++i) {
    const uint8_t* at = block_0.data() + focus_entries_at + focus_entry_size * static_cast<size_t>(i);
    map_entry entry;
    entry.first = little_u32(at);
    entry.count = little_u32(at + 4);
    entry.name = field_text(names.data() + focus_name_size * static_cast<size_t>(i + 1), focus_name_size);
    entries.push_back(std::move(entry));
  }
  return checked_map(scheme, entries, focus_map_blocks, drive.block_count());
}

bool slice_holds_volume(const block_device& drive, int first, const volume_header_probe& holds_volume) {
  if (first + 2 >= drive.block_count()) return false;
  block_buffer block_2 = read_one(drive, first + 2);
  return holds_volume(std::span<const uint8_t, device_block_size>(block_2));
}

// A CFFA drive: more blocks than one volume can count, and a volume at block
// 2 of its first two slices. A file longer than its one volume holds none in
// its second slice, and stays one volume.
partition_map read_cffa(const block_device& drive, const volume_header_probe& holds_volume) {
  partition_map map;
  int blocks = drive.block_count();
  if (blocks <= cffa_volume_blocks || !slice_holds_volume(drive, 0, holds_volume) ||
      !slice_holds_volume(drive, cffa_volume_blocks, holds_volume))
    return map;
  map.scheme = partition_scheme::cffa;
  for (int first = 0, number = 1; first < blocks; first += cffa_volume_blocks, ++number)
    map.partitions.push_back({.number = number,
                              .first_block = first,
                              .block_count = std::min(cffa_volume_blocks, blocks - first),
                              .type = {},
                              .name = {},
                              .may_hold_volume = true});
  return map;
}

}  // namespace

partition_map read_partition_map(const block_device& drive, const volume_header_probe& holds_volume) {
  // Every map lies in blocks 0 to 2; a drive whose block 2 holds a volume
  // directory is one volume, whatever its block 0 happens to hold.
  if (drive.block_count() <= 2 || slice_holds_volume(drive, 0, holds_volume)) return read_cffa(drive, holds_volume);
  block_buffer block_0 = read_one(drive, 0);
  block_buffer block_1 = read_one(drive, 1);
  if (is_apm(block_0, block_1)) return read_apm(drive, block_0, block_1);
  if (is_microdrive(block_0)) return read_microdrive(block_0, drive.block_count());
  if (is_focus(block_0)) return read_focus(drive, block_0);
  return {};
}

const char* partition_scheme_name(partition_scheme scheme) {
  switch (scheme) {
    case partition_scheme::none: return "none";
    case partition_scheme::apple_partition_map: return "Apple partition map";
    case partition_scheme::microdrive: return "MicroDrive";
    case partition_scheme::focus: return "FocusDrive";
    case partition_scheme::cffa: return "CFFA";
  }
  return "none";
}
