#include "disk/crc32.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> crc_table = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t value = n;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
    table[n] = value;
  }
  return table;
}();

}  // namespace

uint32_t crc32_continue(uint32_t crc, std::span<const uint8_t> bytes) {
  crc ^= 0xFFFFFFFFu;
  for (uint8_t byte : bytes) crc = crc_table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

uint32_t crc32_of(std::span<const uint8_t> bytes) { return crc32_continue(0, bytes); }
