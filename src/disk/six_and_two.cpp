#include "disk/six_and_two.h"

#include <array>
#include <cstddef>

namespace {

constexpr int low_bit_values = 86;
constexpr int sector_size = 256;

// The 64 disk bytes that stand for the six-bit values 0 to 63.
constexpr uint8_t disk_byte_of_value[64] = {
    0x96, 0x97, 0x9A, 0x9B, 0x9D, 0x9E, 0x9F, 0xA6, 0xA7, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB2, 0xB3,
    0xB4, 0xB5, 0xB6, 0xB7, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xCB, 0xCD, 0xCE, 0xCF, 0xD3,
    0xD6, 0xD7, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE5, 0xE6, 0xE7, 0xE9, 0xEA, 0xEB, 0xEC,
    0xED, 0xEE, 0xEF, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};

constexpr uint8_t invalid = 0xFF;

constexpr std::array<uint8_t, 256> value_of_disk_byte = [] {
  std::array<uint8_t, 256> table{};
  table.fill(invalid);
  for (int value = 0; value < 64; ++value) table[disk_byte_of_value[value]] = static_cast<uint8_t>(value);
  return table;
}();

// The low two bits of a byte with bit 0 and bit 1 exchanged.
int swapped_low_bits(uint8_t byte) { return ((byte & 1) << 1) | ((byte >> 1) & 1); }

}  // namespace

void encode_data_field(const uint8_t* sector, uint8_t* nibbles) {
  // The 342 six-bit values: first the low bits of bytes i, i + 86 and i + 172
  // together, then the high six bits of each byte.
  std::array<uint8_t, data_field_nibbles - 1> values{};
  for (int i = 0; i < low_bit_values; ++i) {
    int value = swapped_low_bits(sector[i]) | swapped_low_bits(sector[i + low_bit_values]) << 2;
    if (i + 2 * low_bit_values < sector_size) value |= swapped_low_bits(sector[i + 2 * low_bit_values]) << 4;
    values[static_cast<size_t>(i)] = static_cast<uint8_t>(value);
  }
  for (int i = 0; i < sector_size; ++i) values[static_cast<size_t>(low_bit_values + i)] = sector[i] >> 2;
  // Each value goes out XORed with the one before; the last value is the checksum.
  uint8_t previous = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    nibbles[i] = disk_byte_of_value[values[i] ^ previous];
    previous = values[i];
  }
  nibbles[data_field_nibbles - 1] = disk_byte_of_value[previous];
}

bool decode_data_field(const uint8_t* nibbles, uint8_t* sector) {
  std::array<uint8_t, data_field_nibbles - 1> values{};
  uint8_t running = 0;
  for (int i = 0; i < data_field_nibbles; ++i) {
    uint8_t value = value_of_disk_byte[nibbles[i]];
    if (value == invalid) return false;
    running ^= value;
    if (i < data_field_nibbles - 1) values[static_cast<size_t>(i)] = running;
  }
  // The checksum XORed into the last value leaves zero.
  if (running != 0) return false;
  for (int i = 0; i < sector_size; ++i) {
    int low_values = values[static_cast<size_t>(i % low_bit_values)] >> (2 * (i / low_bit_values));
    int low_bits = ((low_values & 1) << 1) | ((low_values >> 1) & 1);
    sector[i] = static_cast<uint8_t>(values[static_cast<size_t>(low_bit_values + i)] << 2 | low_bits);
  }
  return true;
}
