#include "disk/woz_layout.h"

#include <algorithm>
#include <cstring>

#include "disk/crc32.h"

namespace {

constexpr size_t chunk_header_size = 8;
constexpr size_t info_size = 60;
constexpr size_t tmap_size = 160;
constexpr size_t woz_block_size = 512;
// WOZ 1: one fixed record per track.
constexpr size_t woz1_track_record = 6656;
constexpr size_t woz1_bits_bytes = 6646;
constexpr size_t woz1_bit_count_offset = 6648;
// WOZ 2: 160 entries of 8 bytes before the bits.
constexpr size_t woz2_track_entries = 160;
constexpr size_t woz2_entry_size = 8;

uint32_t read_le32(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint32_t read_le16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8;
}

void put_le(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

struct chunk {
  size_t offset = 0;  // of its data
  size_t size = 0;
};

struct chunks {
  std::optional<chunk> info, tmap, trks;
};

woz_parse problem(const std::string& text) { return {std::nullopt, text}; }

// The bits of the track record at TRKS index `index`, or a problem.
std::optional<woz_track_bits> woz1_track(std::span<const uint8_t> file, const chunk& trks, size_t index,
                                         std::string& why) {
  if ((index + 1) * woz1_track_record > trks.size) {
    why = "TMAP names a track past TRKS";
    return std::nullopt;
  }
  size_t record = trks.offset + index * woz1_track_record;
  woz_track_bits bits{record, woz1_bits_bytes, read_le16(file, record + woz1_bit_count_offset)};
  if (bits.bit_count > 8 * bits.byte_count) {
    why = "bit count past the track data";
    return std::nullopt;
  }
  return bits;
}

std::optional<woz_track_bits> woz2_track(std::span<const uint8_t> file, const chunk& trks, size_t index,
                                         std::string& why) {
  if (index >= woz2_track_entries || woz2_track_entries * woz2_entry_size > trks.size) {
    why = "TMAP names a track past TRKS";
    return std::nullopt;
  }
  size_t entry = trks.offset + index * woz2_entry_size;
  woz_track_bits bits{read_le16(file, entry) * woz_block_size, read_le16(file, entry + 2) * woz_block_size,
                      read_le32(file, entry + 4)};
  // The bits belong in TRKS, after its entries: bits anywhere else would be
  // rewritten over the file's own structures.
  size_t bits_start = trks.offset + woz2_track_entries * woz2_entry_size;
  if (bits.offset < bits_start || bits.offset > trks.offset + trks.size ||
      bits.byte_count > trks.offset + trks.size - bits.offset) {
    why = "track data outside TRKS";
    return std::nullopt;
  }
  if (bits.bit_count > 8 * bits.byte_count) {
    why = "bit count past the track data";
    return std::nullopt;
  }
  return bits;
}

}  // namespace

woz_parse parse_woz(std::span<const uint8_t> file, bool check_crc) {
  static constexpr uint8_t tail[4] = {0xFF, 0x0A, 0x0D, 0x0A};
  if (file.size() < woz_header_size || std::memcmp(file.data() + 4, tail, 4) != 0 ||
      (std::memcmp(file.data(), "WOZ1", 4) != 0 && std::memcmp(file.data(), "WOZ2", 4) != 0))
    return problem("no WOZ1 or WOZ2 header");
  woz_layout layout;
  layout.version = file[3] - '0';
  uint32_t stored_crc = read_le32(file, woz_crc_offset);
  if (check_crc && stored_crc != 0 && stored_crc != crc32_of(file.subspan(woz_header_size)))
    return problem("CRC32 does not match");

  chunks found;
  size_t at = woz_header_size;
  while (file.size() - at >= chunk_header_size) {
    chunk data{at + chunk_header_size, read_le32(file, at + 4)};
    if (data.size > file.size() - data.offset) return problem("truncated chunk");
    const uint8_t* id = file.data() + at;
    if (std::memcmp(id, "INFO", 4) == 0 && !found.info) found.info = data;
    if (std::memcmp(id, "TMAP", 4) == 0 && !found.tmap) found.tmap = data;
    if (std::memcmp(id, "TRKS", 4) == 0 && !found.trks) found.trks = data;
    at = data.offset + data.size;
  }
  if (!found.info || found.info->size < info_size) return problem("no INFO chunk");
  if (!found.tmap || found.tmap->size < tmap_size) return problem("no TMAP chunk");
  if (!found.trks) return problem("no TRKS chunk");

  layout.disk_type = file[found.info->offset + 1];
  layout.write_protected = file[found.info->offset + 2] == 1;
  if (layout.version >= 2) layout.boot_sector_format = file[found.info->offset + 38];
  for (int track = 0; track < floppy_tracks; ++track) {
    size_t index = file[found.tmap->offset + 4 * static_cast<size_t>(track)];
    if (index == 0xFF) continue;
    std::string why;
    std::optional<woz_track_bits> bits = layout.version == 1 ? woz1_track(file, *found.trks, index, why)
                                                             : woz2_track(file, *found.trks, index, why);
    if (!bits) return problem(why);
    layout.tracks[static_cast<size_t>(track)] = bits;
  }
  return {layout, ""};
}

void update_woz_crc(std::span<uint8_t> file) {
  if (file.size() < woz_header_size) return;
  uint32_t crc = crc32_of(file.subspan(woz_header_size));
  for (int i = 0; i < 4; ++i) file[woz_crc_offset + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
}

std::vector<uint8_t> build_woz2(const std::vector<std::vector<uint8_t>>& track_bits,
                                const std::vector<uint32_t>& bit_counts, const std::string& creator) {
  size_t track_count = track_bits.size();
  size_t largest_blocks = 0;
  for (const auto& bits : track_bits)
    largest_blocks = std::max(largest_blocks, (bits.size() + woz_block_size - 1) / woz_block_size);
  // Header, INFO, TMAP and the TRKS entries fill the first three blocks; each
  // track then takes the same whole number of blocks.
  const size_t info_at = woz_header_size;
  const size_t tmap_at = info_at + chunk_header_size + info_size;
  const size_t trks_at = tmap_at + chunk_header_size + tmap_size;
  const size_t first_bits_block = 3;
  size_t trks_size = woz2_track_entries * woz2_entry_size + track_count * largest_blocks * woz_block_size;
  std::vector<uint8_t> file(trks_at + chunk_header_size + trks_size, 0);

  std::memcpy(file.data(), "WOZ2\xFF\x0A\x0D\x0A", 8);
  std::memcpy(file.data() + info_at, "INFO", 4);
  put_le(file, info_at + 4, info_size, 4);
  uint8_t* info = file.data() + info_at + chunk_header_size;
  info[0] = 2;  // INFO version
  info[1] = 1;  // 5.25-inch
  info[2] = 0;  // not write protected
  info[3] = 0;  // tracks not cross-track synchronized
  info[4] = 1;  // no stray bits: written, not read from a disk
  std::memset(info + 5, ' ', 32);
  std::memcpy(info + 5, creator.data(), std::min<size_t>(creator.size(), 32));
  info[37] = 1;   // one side
  info[38] = 1;   // a 16-sector boot sector
  info[39] = 32;  // 4 microseconds per bit
  put_le(file, info_at + chunk_header_size + 44, static_cast<uint32_t>(largest_blocks), 2);

  std::memcpy(file.data() + tmap_at, "TMAP", 4);
  put_le(file, tmap_at + 4, tmap_size, 4);
  uint8_t* tmap = file.data() + tmap_at + chunk_header_size;
  std::memset(tmap, 0xFF, tmap_size);
  // A whole track and the quarter tracks on either side of it read the same bits.
  for (size_t track = 0; track < track_count; ++track) {
    tmap[4 * track] = static_cast<uint8_t>(track);
    if (track > 0) tmap[4 * track - 1] = static_cast<uint8_t>(track);
    tmap[4 * track + 1] = static_cast<uint8_t>(track);
  }

  std::memcpy(file.data() + trks_at, "TRKS", 4);
  put_le(file, trks_at + 4, static_cast<uint32_t>(trks_size), 4);
  for (size_t track = 0; track < track_count; ++track) {
    size_t entry = trks_at + chunk_header_size + track * woz2_entry_size;
    size_t block = first_bits_block + track * largest_blocks;
    put_le(file, entry, static_cast<uint32_t>(block), 2);
    put_le(file, entry + 2, static_cast<uint32_t>(largest_blocks), 2);
    put_le(file, entry + 4, bit_counts[track], 4);
    std::copy(track_bits[track].begin(), track_bits[track].end(),
              file.begin() + static_cast<ptrdiff_t>(block * woz_block_size));
  }
  update_woz_crc(file);
  return file;
}
