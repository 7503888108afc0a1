// The Disk II's encodings of a sector on the disk surface: the 6-and-2 data
// field (256 bytes as 343 disk bytes) and the 4-and-4 bytes of the address
// field. Pure functions over bytes.
#pragma once

#include <cstdint>

inline constexpr int data_field_nibbles = 343;  // 86 + 256 values and the checksum

// Writes the 343 disk bytes of the data field of `sector` (256 bytes).
void encode_data_field(const uint8_t* sector, uint8_t* nibbles);

// Decodes 343 disk bytes into 256 bytes; false (and `sector` unspecified) when a
// byte is not a valid disk byte or the checksum does not match.
bool decode_data_field(const uint8_t* nibbles, uint8_t* sector);

// A byte of an address field as its two 4-and-4 disk bytes, and back.
inline uint8_t four_and_four_high(int value) { return static_cast<uint8_t>((value >> 1) | 0xAA); }
inline uint8_t four_and_four_low(int value) { return static_cast<uint8_t>(value | 0xAA); }
inline int four_and_four_value(uint8_t high, uint8_t low) { return ((high << 1) | 1) & low & 0xFF; }
