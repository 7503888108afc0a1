// Hard-disk images of several volumes, written for the tests from the
// descriptions of each layout, independently of the code under test:
// - Apple Partition Map: block 0 is the driver descriptor ("ER", block size
//   and block count, big-endian); from block 1 one map entry per block ("PM",
//   the number of map entries, first block, block count, then a name and a
//   type of 32 bytes each, big-endian);
// - MicroDrive: block 0 holds magic $CCCA, the number of partitions of each of
//   two groups at bytes 12 and 13, each group's first blocks (at $20 and $80)
//   then block counts (at $40 and $A0), 32-bit little-endian;
// - FocusDrive: block 0 holds "Parsons Engin.", the number of partitions at
//   byte 15 and from byte 32 entries of 16 bytes (first block, block count,
//   little-endian); blocks 1 and 2 hold names of 32 bytes, partition n's in
//   slot n;
// - CFFA: volumes of 65,536 blocks one after another, the last one as long as
//   its volume.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct apm_entry {
  uint32_t first = 0;
  uint32_t count = 0;
  std::string type;
  std::string name;
};

// A drive of `drive_blocks` zero blocks with the map of `entries` (entry k at
// block k + 1). Each entry states `stated_count` map entries, or as many as
// there are when it is 0.
std::vector<uint8_t> apm_drive(uint32_t drive_blocks, const std::vector<apm_entry>& entries, uint32_t stated_count = 0);

// The map's own entry as drive tools make it: 63 blocks from block 1.
inline apm_entry apm_map_entry() { return {1, 63, "Apple_partition_map", "Apple"}; }

// Copies a volume's blocks into the drive from block `first`.
void put_volume(std::vector<uint8_t>& drive, uint32_t first, const std::vector<uint8_t>& volume);

// The volumes one per 65,536 blocks; the file ends with the last volume.
std::vector<uint8_t> cffa_drive(const std::vector<std::vector<uint8_t>>& volumes);

struct sized_partition {
  uint32_t first = 0;
  uint32_t count = 0;
  std::string name;  // FocusDrive only
};

std::vector<uint8_t> microdrive_drive(uint32_t drive_blocks, const std::vector<sized_partition>& first_group,
                                      const std::vector<sized_partition>& second_group = {});
// `stated_count` partitions in block 0 (as many as given when it is 0).
std::vector<uint8_t> focus_drive(uint32_t drive_blocks, const std::vector<sized_partition>& partitions,
                                 int stated_count = 0);

}  // namespace test_support
