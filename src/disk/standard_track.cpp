#include "disk/standard_track.h"

#include "disk/floppy_sectors.h"
#include "disk/six_and_two.h"

namespace {

// Gaps in sync bytes, short enough that the whole track of 10-bit sync bytes
// (51,024 bits) fits in one turn of a disk at 300 rpm with 4-microsecond bits.
constexpr int gap_before_first_sector = 40;
constexpr int gap_after_address = 6;
constexpr int gap_after_data = 20;

class bit_writer {
 public:
  void byte(uint8_t value, int zero_bits_after = 0) {
    for (int bit = 7; bit >= 0; --bit) put((value >> bit) & 1);
    for (int i = 0; i < zero_bits_after; ++i) put(0);
  }
  void bytes(std::initializer_list<uint8_t> values) {
    for (uint8_t value : values) byte(value);
  }
  track_bits_out finish() { return {std::move(bits_), count_}; }

 private:
  void put(int bit) {
    if (count_ % 8 == 0) bits_.push_back(0);
    if (bit) bits_.back() |= static_cast<uint8_t>(0x80 >> (count_ % 8));
    ++count_;
  }
  std::vector<uint8_t> bits_;
  uint32_t count_ = 0;
};

}  // namespace

track_bits_out standard_track(int track, int volume, const uint8_t* sectors, int sync_zero_bits) {
  bit_writer out;
  auto sync = [&](int count) {
    for (int i = 0; i < count; ++i) out.byte(0xFF, sync_zero_bits);
  };
  sync(gap_before_first_sector);
  for (int physical = 0; physical < floppy_sectors_per_track; ++physical) {
    out.bytes({0xD5, 0xAA, 0x96});
    for (int value : {volume, track, physical, volume ^ track ^ physical})
      out.bytes({four_and_four_high(value), four_and_four_low(value)});
    out.bytes({0xDE, 0xAA, 0xEB});
    sync(gap_after_address);
    out.bytes({0xD5, 0xAA, 0xAD});
    uint8_t nibbles[data_field_nibbles];
    int logical = prodos_sector_of_physical_sector(physical);
    encode_data_field(sectors + static_cast<size_t>(logical) * floppy_sector_size, nibbles);
    for (uint8_t nibble : nibbles) out.byte(nibble);
    out.bytes({0xDE, 0xAA, 0xEB});
    sync(gap_after_data);
  }
  return out.finish();
}
