// Block 0 of every new volume: a small 6502 routine that tells the user the
// volume cannot start the machine and waits. Its source and hand-assembled
// listing are in boot_block.s beside this file.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int boot_block_load_address = 0x0800;

extern const std::array<uint8_t, 512> boot_block;
