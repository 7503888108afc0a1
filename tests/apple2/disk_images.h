// The test suite's own converters between a 140 KB .po volume and the files
// that hold 5.25-inch disks elsewhere: DOS 3.3 order, nibble images and WOZ
// bit-stream images. Written from the published formats with the harness's
// nibble encoding, not with prodisk's code, so that the two can check each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "apple2/nibble_disk.h"

namespace apple2 {

inline constexpr size_t po_image_size = 143360;
inline constexpr size_t nib_track_size = 6656;

std::vector<uint8_t> po_to_do(const std::vector<uint8_t>& po);
std::vector<uint8_t> do_to_po(const std::vector<uint8_t>& dos);

// 35 tracks of 6,656 disk bytes, each the harness's track padded with sync bytes.
std::vector<uint8_t> po_to_nib(const std::vector<uint8_t>& po);
// Sectors that cannot be found read as zeros.
std::vector<uint8_t> nib_to_po(const std::vector<uint8_t>& nib);

// Breaks the checksum of the first data field of a track of a nibble image
// (physical sector 0 of a track the harness wrote), so that it cannot be read.
void break_first_data_field(std::vector<uint8_t>& nib, int track);

// A WOZ 1 or WOZ 2 file: sync bytes of 10 bits, and every track turned by
// `rotation_bits` so that it starts between disk bytes and a sector runs over
// the end of the loop.
std::vector<uint8_t> po_to_woz(const std::vector<uint8_t>& po, int version, uint32_t rotation_bits = 1237);
std::vector<uint8_t> woz_to_po(const std::vector<uint8_t>& woz);

// Where the bits of track `track` lie in a WOZ file: byte offset and bit count.
struct woz_track_bits {
  size_t offset = 0;
  uint32_t bit_count = 0;
};
woz_track_bits woz_track(const std::vector<uint8_t>& woz, int track);

// The disk bytes that a Disk II's shift register forms from a loop of bits,
// read from bit 0 for `turns` turns of the disk.
nibble_track nibbles_of_bits(const uint8_t* bits, uint32_t bit_count, int turns);

// The bit positions (within the track) of the 343 disk bytes of each sector's
// data field, by physical sector; empty for a sector not found.
std::vector<std::vector<uint32_t>> data_field_bits(const uint8_t* bits, uint32_t bit_count, int track);

uint32_t crc32(const uint8_t* bytes, size_t length);

}  // namespace apple2
