// The CRC32 of zip and WOZ files (polynomial 0xEDB88320, reflected, initial
// and final value 0xFFFFFFFF).
#pragma once

#include <cstdint>
#include <span>

uint32_t crc32_of(std::span<const uint8_t> bytes);
