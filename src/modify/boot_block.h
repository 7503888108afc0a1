// Block 0 of every new volume: a 6502 loader that finds the system file
// PRODOS in the volume directory, loads it at $2000 and starts it, from a
// Disk II or from a ProDOS block device. Its source is boot_block.s beside this
// file; boot_block.cpp holds the assembled bytes (assemble_boot_block.sh).
#pragma once

#include <array>
#include <cstdint>

inline constexpr int boot_block_load_address = 0x0800;

extern const std::array<uint8_t, 512> boot_block;
