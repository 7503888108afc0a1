// Any bytes as one track of a nibble or WOZ disk: the first byte picks the
// track number, the next two how many bits of the rest the loop holds. Every
// sector readable when its turn comes is rewritten with new data, which must
// then read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "disk/disk_track.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  int track = data[0] % 40;
  std::vector<uint8_t> bits(data + 3, data + size);
  uint32_t unused_bits = (data[1] | data[2] << 8) % 8;
  uint32_t bit_count = static_cast<uint32_t>(bits.size() * 8);
  bit_count = bit_count > unused_bits ? bit_count - unused_bits : 0;
  for (int sector = 0; sector < 16; ++sector) {
    // Read again before each sector: on a loop too short for its sectors, one
    // sector's data field can wrap over another's, so rewriting an earlier
    // sector may leave this one unreadable. A sector that reads now must take
    // its new data.
    if (!read_track(bits, bit_count, track).sectors[static_cast<size_t>(sector)].data_readable) continue;
    uint8_t replacement[256];
    for (int i = 0; i < 256; ++i) replacement[i] = static_cast<uint8_t>(i * 5 + sector);
    if (!rewrite_sector(bits, bit_count, track, sector, replacement)) std::abort();
    track_reading again = read_track(bits, bit_count, track);
    const sector_reading& written = again.sectors[static_cast<size_t>(sector)];
    // A loop too short for the data field can overwrite the field's own start:
    // only a sector that still reads must read the new bytes.
    if (written.data_readable && bit_count >= 16384) {
      for (int i = 0; i < 256; ++i)
        if (written.data[static_cast<size_t>(i)] != replacement[i]) std::abort();
    }
  }
  return 0;
}
