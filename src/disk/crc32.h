// The CRC32 of zip and WOZ files (polynomial 0xEDB88320, reflected, initial
// and final value 0xFFFFFFFF).
#pragma once

#include <cstdint>
#include <span>

uint32_t crc32_of(std::span<const uint8_t> bytes);
// The CRC32 of the bytes that gave `crc`, followed by `bytes`: a long stream's
// CRC is worked out piece by piece, starting from 0.
uint32_t crc32_continue(uint32_t crc, std::span<const uint8_t> bytes);
