// A freshly formatted 16-sector track as a Disk II writes it: a gap of sync
// bytes, then for each physical sector 0 to 15 its address field, a short gap,
// its data field and a longer gap. Pure functions over bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

struct track_bits_out {
  std::vector<uint8_t> bits;  // most significant bit first
  uint32_t bit_count = 0;
};

// The track's bits. `sectors` holds the track's 4,096 bytes in ProDOS logical
// sector order (as in a .po file); each sync byte is FF followed by
// `sync_zero_bits` zero bits (2 on a real disk, 0 in a .nib).
track_bits_out standard_track(int track, int volume, const uint8_t* sectors, int sync_zero_bits);
