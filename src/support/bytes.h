// Little-endian field access on raw ProDOS structures and the block-count rule.
#pragma once

#include <cstddef>
#include <cstdint>

inline int read_u16(const uint8_t* buffer, size_t offset) { return buffer[offset] | (buffer[offset + 1] << 8); }

inline int read_u24(const uint8_t* buffer, size_t offset) {
  return buffer[offset] | (buffer[offset + 1] << 8) | (buffer[offset + 2] << 16);
}

inline void write_u16(uint8_t* buffer, size_t offset, uint32_t value) {
  buffer[offset] = static_cast<uint8_t>(value);
  buffer[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline void write_u24(uint8_t* buffer, size_t offset, uint32_t value) {
  write_u16(buffer, offset, value);
  buffer[offset + 2] = static_cast<uint8_t>(value >> 16);
}

inline void write_u32(uint8_t* buffer, size_t offset, uint32_t value) {
  write_u16(buffer, offset, value);
  write_u16(buffer, offset + 2, value >> 16);
}

// Number of units of size `divisor` needed for `value`: 0 for 0, 1 for anything
// below one unit, else the quotient rounded up. Every block count uses it.
inline int round_up_divide(int value, int divisor) {
  if (value <= 0) return 0;
  if (value < divisor) return 1;
  return (value + divisor - 1) / divisor;
}
