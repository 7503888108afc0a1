// The first blocks of a new drive with an Apple Partition Map: block 0 the
// driver descriptor ("ER", 512-byte blocks, the drive's block count), block 1
// the map's own entry (63 blocks from block 1, room for 62 partitions), then
// one entry per partition, every field big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where the first partition may begin: after the map's 63 blocks.
inline constexpr uint32_t apple_map_blocks = 64;
inline constexpr int apple_map_most_partitions = 62;

struct new_map_partition {
  uint32_t first = 0;
  uint32_t count = 0;
  std::string name;  // up to 31 characters are kept
  std::string type;  // "Apple_PRODOS"
};

// Blocks 0 to 63 of the drive, for at most 62 partitions.
std::vector<uint8_t> apple_partition_map_blocks(uint32_t drive_blocks,
                                                const std::vector<new_map_partition>& partitions);
