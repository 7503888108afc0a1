// The CRC-16 of NuFX and Binary II archives: the CCITT polynomial 0x1021,
// not reflected, no final inversion (the "XMODEM" variant when started from
// 0). A NuFX header's CRC starts from 0; a thread's, or an LZW/1 chunk's, from
// the seed its format names.
#pragma once

#include <cstdint>
#include <span>

// The CRC of `bytes` continued from `crc` (the CRC of the bytes before them,
// or the seed): a long stream's CRC is worked out piece by piece.
uint16_t crc16_ccitt(std::span<const uint8_t> bytes, uint16_t crc = 0);
