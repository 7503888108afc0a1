#include "disk/floppy_image.h"

#include <algorithm>
#include <optional>

#include "disk/disk_track.h"
#include "disk/standard_track.h"
#include "disk/woz_layout.h"

namespace {

constexpr int block_bytes = 512;
constexpr int sync_zero_bits_on_disk = 2;
constexpr uint32_t largest_track_bits = 8 * 65536;

floppy_decoding refused(const std::string& why, bool not_standard) {
  floppy_decoding result;
  result.refusal = why;
  result.not_standard_disk = not_standard;
  return result;
}

// The bits of a track within a container; nothing when it has none.
struct track_place {
  size_t offset;
  size_t byte_count;
  uint32_t bit_count;
};

std::optional<track_place> nib_track(int track) {
  return track_place{static_cast<size_t>(track) * nib_track_bytes, nib_track_bytes, nib_track_bytes * 8};
}

// Decodes the 35 tracks of a nibble or WOZ disk into blocks; `place_of`
// gives each track's bits. `refuse_blank_tracks`: a track without one
// readable sector means the disk is not a standard one (a WOZ keeps the disk
// as it was read: a copy-protected track looks like that).
template <typename Places>
floppy_decoding decode_tracks(std::span<const uint8_t> area, Places place_of, bool refuse_blank_tracks) {
  floppy_decoding result;
  result.blocks.assign(floppy_image_bytes, 0);
  for (int track = 0; track < floppy_tracks; ++track) {
    std::optional<track_place> place = place_of(track);
    track_reading reading;
    if (place) reading = read_track(area.subspan(place->offset, place->byte_count), place->bit_count, track);
    bool any_readable = std::any_of(reading.sectors.begin(), reading.sectors.end(),
                                    [](const sector_reading& sector) { return sector.data_readable; });
    if (!any_readable && reading.has_13_sector_address) return refused("13-sector disk", true);
    if (!any_readable && refuse_blank_tracks)
      return refused("track " + std::to_string(track) + " has no readable 16-sector sector", true);
    for (int physical = 0; physical < floppy_sectors_per_track; ++physical) {
      const sector_reading& sector = reading.sectors[static_cast<size_t>(physical)];
      if (!sector.data_readable) {
        result.unreadable.push_back({track, physical});
        continue;
      }
      int logical = prodos_sector_of_physical_sector(physical);
      std::copy(sector.data.begin(), sector.data.end(),
                result.blocks.begin() +
                    static_cast<ptrdiff_t>(track * floppy_track_bytes + logical * floppy_sector_size));
    }
  }
  return result;
}

floppy_decoding decode_woz(std::span<const uint8_t> area) {
  woz_parse parsed = parse_woz(area);
  if (!parsed.layout) return refused(parsed.problem, false);
  const woz_layout& layout = *parsed.layout;
  if (layout.disk_type == 2) return refused("3.5-inch disk", true);
  if (layout.disk_type != 1) return refused("unknown disk type", true);
  if (layout.boot_sector_format == 2) return refused("13-sector disk", true);
  // One turn of a 5.25-inch disk holds some 51,000 bits; a track many times
  // longer is no such disk, and decoding it would only cost time.
  for (const std::optional<woz_track_bits>& bits : layout.tracks)
    if (bits && bits->bit_count > largest_track_bits) return refused("track longer than a 5.25-inch track", true);
  floppy_decoding decoded = decode_tracks(
      area,
      [&](int track) -> std::optional<track_place> {
        const std::optional<woz_track_bits>& bits = layout.tracks[static_cast<size_t>(track)];
        if (!bits) return std::nullopt;
        return track_place{bits->offset, bits->byte_count, bits->bit_count};
      },
      true);
  decoded.write_protected = layout.write_protected;
  return decoded;
}

// The place of a track's bits in a WOZ file that decoded without error.
std::optional<track_place> woz_track(std::span<const uint8_t> area, int track) {
  woz_parse parsed = parse_woz(area, false);
  if (!parsed.layout) return std::nullopt;
  const std::optional<woz_track_bits>& bits = parsed.layout->tracks[static_cast<size_t>(track)];
  if (!bits) return std::nullopt;
  return track_place{bits->offset, bits->byte_count, bits->bit_count};
}

bool rewrite_block_sectors(std::span<uint8_t> area, const track_place& place, int block, const uint8_t* data) {
  int track = floppy_track_of_block(block);
  std::span<uint8_t> bits = area.subspan(place.offset, place.byte_count);
  for (int half = 0; half < 2; ++half) {
    int physical = physical_sector_of_prodos_sector(prodos_sector_of_block(block, half));
    if (!rewrite_sector(bits, place.bit_count, track, physical, data + half * floppy_sector_size)) return false;
  }
  return true;
}

}  // namespace

floppy_decoding decode_floppy(floppy_encoding encoding, std::span<const uint8_t> area) {
  switch (encoding) {
    case floppy_encoding::prodos_order:
    case floppy_encoding::dos_order: {
      if (area.size() != floppy_image_bytes) return refused("size is not 143,360 bytes", false);
      floppy_decoding result;
      result.blocks.assign(floppy_image_bytes, 0);
      if (encoding == floppy_encoding::dos_order)
        dos_order_to_blocks(area.data(), result.blocks.data());
      else
        std::copy(area.begin(), area.end(), result.blocks.begin());
      return result;
    }
    case floppy_encoding::nibbles:
      if (area.size() != nib_image_bytes) return refused("size is not 232,960 bytes", false);
      return decode_tracks(area, nib_track, false);
    case floppy_encoding::woz: return decode_woz(area);
  }
  return refused("unknown encoding", false);
}

bool store_floppy_block(floppy_encoding encoding, std::span<uint8_t> area, int block, const uint8_t* data) {
  if (block < 0 || block >= floppy_block_count) return false;
  switch (encoding) {
    case floppy_encoding::prodos_order:
      if (area.size() < floppy_image_bytes) return false;
      std::copy_n(data, block_bytes, area.begin() + static_cast<ptrdiff_t>(block) * block_bytes);
      return true;
    case floppy_encoding::dos_order:
      if (area.size() < floppy_image_bytes) return false;
      for (int half = 0; half < 2; ++half)
        std::copy_n(data + half * floppy_sector_size, floppy_sector_size,
                    area.begin() + static_cast<ptrdiff_t>(dos_order_offset(block, half)));
      return true;
    case floppy_encoding::nibbles:
      if (area.size() < nib_image_bytes) return false;
      return rewrite_block_sectors(area, *nib_track(floppy_track_of_block(block)), block, data);
    case floppy_encoding::woz: {
      std::optional<track_place> place = woz_track(area, floppy_track_of_block(block));
      return place && rewrite_block_sectors(area, *place, block, data);
    }
  }
  return false;
}

void finish_floppy_changes(floppy_encoding encoding, std::span<uint8_t> area) {
  if (encoding == floppy_encoding::woz) update_woz_crc(area);
}

std::vector<uint8_t> encode_floppy(floppy_encoding encoding, std::span<const uint8_t> blocks) {
  switch (encoding) {
    case floppy_encoding::prodos_order: return {blocks.begin(), blocks.end()};
    case floppy_encoding::dos_order: {
      std::vector<uint8_t> file(floppy_image_bytes);
      blocks_to_dos_order(blocks.data(), file.data());
      return file;
    }
    case floppy_encoding::nibbles: {
      // Sync bytes as plain FF, the rest of each 6,656-byte track too.
      std::vector<uint8_t> file(nib_image_bytes, 0xFF);
      for (int track = 0; track < floppy_tracks; ++track) {
        track_bits_out bits = standard_track(track, floppy_volume_number, blocks.data() + track * floppy_track_bytes,
                                             0);
        std::copy(bits.bits.begin(), bits.bits.end(), file.begin() + static_cast<ptrdiff_t>(track * nib_track_bytes));
      }
      return file;
    }
    case floppy_encoding::woz: {
      std::vector<std::vector<uint8_t>> tracks;
      std::vector<uint32_t> bit_counts;
      for (int track = 0; track < floppy_tracks; ++track) {
        track_bits_out bits = standard_track(track, floppy_volume_number, blocks.data() + track * floppy_track_bytes,
                                             sync_zero_bits_on_disk);
        tracks.push_back(std::move(bits.bits));
        bit_counts.push_back(bits.bit_count);
      }
      return build_woz2(tracks, bit_counts, "prodisk");
    }
  }
  return {};
}
