// A 140 KB disk as the Disk II sees it: for each of the 35 tracks, the
// nibbles that pass under the head in one turn (16 sectors, each an address
// field and a 6-and-2 encoded data field, with sync bytes between them).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace apple2 {

inline constexpr int disk_tracks = 35;
inline constexpr int sectors_per_track = 16;
inline constexpr uint8_t disk_volume_number = 254;

using sector_bytes = std::array<uint8_t, 256>;
using nibble_track = std::vector<uint8_t>;

// The 343 nibbles of a data field (86 + 256 values and the checksum).
std::vector<uint8_t> encode_6_and_2(const sector_bytes& data);
std::optional<sector_bytes> decode_6_and_2(const uint8_t* nibbles);

// The physical sector that holds half `half` (0 or 1) of ProDOS block b of a
// track, for b mod 8.
int physical_sector_of_block(int block_in_track, int half);

// One track from its 16 sectors, indexed by physical sector number.
nibble_track make_track(int track, const std::array<sector_bytes, sectors_per_track>& sectors);

// The 35 tracks of a 280-block image in ProDOS block order (a .po file).
std::vector<nibble_track> nibblize_prodos_image(const std::vector<uint8_t>& blocks);

// Finds physical sector `sector` on a track and decodes it, as a controller's
// ROM does; nothing when the address or data field is missing or damaged.
std::optional<sector_bytes> find_sector(const nibble_track& nibbles, int track, int sector);

}  // namespace apple2
