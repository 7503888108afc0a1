#include "disk/apple_partition_map_writer.h"

#include <algorithm>
#include <cstring>

#include "disk/block_device.h"

namespace {

void put_big16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}

void put_big32(uint8_t* at, uint32_t value) {
  put_big16(at, value >> 16);
  put_big16(at + 2, value & 0xFFFF);
}

// A text field of 32 bytes, ending in at least one zero byte.
void put_text(uint8_t* at, const std::string& text) { std::memcpy(at, text.data(), std::min<size_t>(text.size(), 31)); }

// The status of a partition that is valid, allocated, in use, readable and
// writable, as drive tools set it.
constexpr uint32_t usable_partition_status = 0x33;

void put_entry(uint8_t* entry, uint32_t map_entries, const new_map_partition& partition) {
  entry[0] = 'P';
  entry[1] = 'M';
  put_big32(entry + 4, map_entries);
  put_big32(entry + 8, partition.first);
  put_big32(entry + 12, partition.count);
  put_text(entry + 16, partition.name);
  put_text(entry + 48, partition.type);
  put_big32(entry + 80, 0);                // the data begin at the partition's first block
  put_big32(entry + 84, partition.count);  // and fill it
  put_big32(entry + 88, usable_partition_status);
}

}  // namespace

std::vector<uint8_t> apple_partition_map_blocks(uint32_t drive_blocks,
                                                const std::vector<new_map_partition>& partitions) {
  std::vector<uint8_t> blocks(apple_map_blocks * device_block_size, 0);
  blocks[0] = 'E';
  blocks[1] = 'R';
  put_big16(&blocks[2], device_block_size);
  put_big32(&blocks[4], drive_blocks);
  uint32_t entries = static_cast<uint32_t>(partitions.size()) + 1;
  put_entry(&blocks[device_block_size], entries, {1, apple_map_blocks - 1, "Apple", "Apple_partition_map"});
  for (size_t i = 0; i < partitions.size() && i < apple_map_most_partitions; ++i)
    put_entry(&blocks[(i + 2) * device_block_size], entries, partitions[i]);
  return blocks;
}
