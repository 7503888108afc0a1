// One track of a 5.25-inch disk as the drive head meets it: a loop of bits,
// the most significant bit of each byte first (a WOZ track; a .nib track is the
// same with every disk byte exactly 8 bits long). Finds the 16 sectors by their
// address fields, decodes their data fields, and rewrites a data field in
// place. Pure functions over the track's bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

struct sector_reading {
  bool address_found = false;  // an address field of this track names the sector
  bool data_readable = false;  // ... followed by a data field with a good checksum
  std::array<uint8_t, 256> data{};
};

struct track_reading {
  std::array<sector_reading, 16> sectors;  // by the sector number of the address field
  bool has_13_sector_address = false;      // a D5 AA B5 address field was seen
};

// Reads the loop of `bit_count` bits held in `bits` (bit_count <= 8 * size).
// `track` is the track number the address fields must carry.
track_reading read_track(std::span<const uint8_t> bits, uint32_t bit_count, int track);

// Replaces the data field of `physical_sector` with the encoding of `data`
// (256 bytes): each new disk byte goes where the old one began, so sync bytes,
// the address field and the spacing between disk bytes stay as they were.
// Only the first readable copy of the sector is rewritten, the one read_track
// decodes. False when the track has no readable copy of that sector.
bool rewrite_sector(std::span<uint8_t> bits, uint32_t bit_count, int track, int physical_sector, const uint8_t* data);
