// The partitions of hard-disk images, read from drives that the tests' own
// writers lay out (support/drive_builder.h): each scheme's partitions as its
// map gives them, the images of one volume that stay one volume, and damaged
// or hostile maps, which open nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "disk/memory_block_device.h"
#include "disk/partition_map.h"
#include "support/drive_builder.h"
#include "support/volume_builder.h"

namespace {

using namespace test_support;

// The test's own view of a volume directory header: storage type $F and
// 39-byte entries.
const volume_header_probe header_at_block_2 = [](std::span<const uint8_t, device_block_size> block) {
  return (block[4] >> 4) == 0xF && block[0x23] == 0x27;
};

partition_map read_map(std::vector<uint8_t> drive) {
  memory_block_device device(std::move(drive));
  return read_partition_map(device, header_at_block_2);
}

std::vector<uint8_t> volume_bytes(int blocks, const std::string& name) { return volume_builder(blocks, name).bytes(); }

struct expected_partition {
  int first;
  int count;
  std::string type;
  std::string name;
  bool may_hold_volume;
};

void expect_partitions(const partition_map& map, partition_scheme scheme,
                       const std::vector<expected_partition>& expected) {
  EXPECT_EQ(map.damage, "");
  EXPECT_EQ(map.scheme, scheme);
  ASSERT_EQ(map.partitions.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("partition " + std::to_string(i + 1));
    const drive_partition& got = map.partitions[i];
    EXPECT_EQ(got.number, static_cast<int>(i) + 1);
    EXPECT_EQ(got.first_block, expected[i].first);
    EXPECT_EQ(got.block_count, expected[i].count);
    EXPECT_EQ(got.type, expected[i].type);
    EXPECT_EQ(got.name, expected[i].name);
    EXPECT_EQ(got.may_hold_volume, expected[i].may_hold_volume);
  }
}

}  // namespace

TEST(PartitionMap, AppleMapListsEveryEntryAndOpensOnlyProdosOnes) {
  std::vector<uint8_t> drive = apm_drive(3000, {apm_map_entry(),
                                                {64, 32, "Apple_Driver43", "Macintosh"},
                                                {96, 1600, "Apple_PRODOS", "GAMES"},
                                                {1696, 800, "Apple_HFS", "MacStuff"},
                                                {2496, 400, "Apple_PRODOS", "WORK"},
                                                {2896, 104, "Apple_Free", ""}});
  put_volume(drive, 96, volume_bytes(1600, "GAMES"));
  // A name with a control character and no zero byte: shown as far as its 32 bytes, safely.
  std::memcpy(&drive[4 * 512 + 16], "Mac\x07Stuff-and-a-name-of-32-bytes!", 32);
  expect_partitions(read_map(drive), partition_scheme::apple_partition_map,
                    {{1, 63, "Apple_partition_map", "Apple", false},
                     {64, 32, "Apple_Driver43", "Macintosh", false},
                     {96, 1600, "Apple_PRODOS", "GAMES", true},
                     {1696, 800, "Apple_HFS", "Mac?Stuff-and-a-name-of-32-bytes", false},
                     {2496, 400, "Apple_PRODOS", "WORK", true},
                     {2896, 104, "Apple_Free", "", false}});
}

TEST(PartitionMap, CardMapsGiveTheirPartitionsInOrder) {
  std::vector<uint8_t> micro = microdrive_drive(5000, {{256, 1600, ""}, {1856, 800, ""}}, {{3000, 2000, ""}});
  expect_partitions(read_map(micro), partition_scheme::microdrive,
                    {{256, 1600, "", "", true}, {1856, 800, "", "", true}, {3000, 2000, "", "", true}});
  // MicroDrive block counts use the low 24 bits; the high byte is the card's.
  micro[0x40 + 3] = 0x80;
  expect_partitions(read_map(micro), partition_scheme::microdrive,
                    {{256, 1600, "", "", true}, {1856, 800, "", "", true}, {3000, 2000, "", "", true}});

  std::vector<uint8_t> focus = focus_drive(4000, {{3, 1600, "GAMES"}, {1603, 2397, "WORK"}});
  expect_partitions(read_map(focus), partition_scheme::focus,
                    {{3, 1600, "", "GAMES", true}, {1603, 2397, "", "WORK", true}});
}

TEST(PartitionMap, CffaDrivesAreVolumesOf65536BlocksOneAfterAnother) {
  std::vector<uint8_t> drive = cffa_drive({volume_bytes(1600, "ONE"), volume_bytes(800, "TWO"),
                                           volume_bytes(300, "THREE")});
  expect_partitions(read_map(drive), partition_scheme::cffa,
                    {{0, 65536, "", "", true}, {65536, 65536, "", "", true}, {131072, 300, "", "", true}});
}

TEST(PartitionMap, ImagesOfOneVolumeStayOneVolume) {
  struct single_case {
    const char* name;
    std::vector<uint8_t> drive;
  };
  std::vector<uint8_t> padded = volume_bytes(1600, "LONG");
  padded.resize(70000 * 512, 0xE5);  // longer than a volume can be, nothing at block 65538
  std::vector<uint8_t> looks_mapped = volume_bytes(1600, "ODD");
  std::memcpy(looks_mapped.data(), "ER", 2);  // a volume at block 2 rules whatever block 0 holds
  std::memcpy(looks_mapped.data() + 512, "PM", 2);
  const single_case cases[] = {
      {"a volume", volume_bytes(1600, "PLAIN")},
      {"a 32 MB volume, one block longer than it counts", volume_bytes(65535, "BIG")},
      {"a volume in a file far longer than it", padded},
      {"a volume whose boot blocks begin as a map does", looks_mapped},
      {"no volume at all", std::vector<uint8_t>(3000 * 512, 0)},
      {"two blocks", std::vector<uint8_t>(2 * 512, 0)},
  };
  for (const single_case& c : cases) {
    SCOPED_TRACE(c.name);
    partition_map map = read_map(c.drive);
    EXPECT_EQ(map.scheme, partition_scheme::none);
    EXPECT_TRUE(map.partitions.empty());
    EXPECT_EQ(map.damage, "");
  }
}

TEST(PartitionMap, DamagedAndHostileMapsOpenNothing) {
  struct hostile_case {
    const char* name;
    std::vector<uint8_t> drive;
    std::string damage;
  };
  std::vector<uint8_t> big_blocks = apm_drive(200, {apm_map_entry()});
  big_blocks[3] = 0;  // 0x0400: blocks of 1024 bytes
  big_blocks[2] = 4;
  std::vector<uint8_t> no_entries = apm_drive(200, {apm_map_entry()});
  no_entries[512 + 7] = 0;  // the entry count, big-endian at byte 4
  std::vector<uint8_t> thousands = apm_drive(6000, {apm_map_entry(), {100, 5000, "Apple_PRODOS", "X"}}, 5000);
  const hostile_case cases[] = {
      {"two partitions over the same blocks",
       apm_drive(3000, {apm_map_entry(), {64, 1000, "Apple_PRODOS", "A"}, {1000, 1000, "Apple_PRODOS", "B"}}),
       "partitions 2 and 3 overlap"},
      {"a partition inside the map's own blocks", apm_drive(3000, {apm_map_entry(), {40, 1000, "Apple_PRODOS", "A"}}),
       "partition 2 overlaps the partition map"},
      {"a partition over the driver descriptor", apm_drive(3000, {{0, 1000, "Apple_PRODOS", "A"}}),
       "partition 1 overlaps the partition map"},
      {"a partition past the end of the drive", apm_drive(3000, {apm_map_entry(), {64, 3000, "Apple_PRODOS", "A"}}),
       "partition 2 reaches past the end of the drive, at block 3000"},
      {"a partition whose end wraps around 32 bits",
       apm_drive(3000, {apm_map_entry(), {0xFFFFFFF0u, 0x20, "Apple_PRODOS", "A"}}),
       "partition 2 reaches past the end of the drive, at block 3000"},
      {"a map of thousands of entries", thousands, "it counts 5000 map entries, not 1 to 256"},
      {"a map of no entries", no_entries, "it counts 0 map entries, not 1 to 256"},
      {"an entry count of 32 bits set", apm_drive(3000, {apm_map_entry()}, 0xFFFFFFFFu),
       "it counts 4294967295 map entries"},
      {"more map entries than the drive has blocks", apm_drive(40, {apm_map_entry()}, 200),
       "its 200 map entries reach past the end of the drive"},
      {"a map entry without its signature", apm_drive(3000, {apm_map_entry(), {64, 100, "Apple_PRODOS", "A"}}, 3),
       "map entry 3 has no \"PM\" signature"},
      {"blocks of another size", big_blocks, "its driver descriptor gives blocks of 1024 bytes, not 512"},
      {"MicroDrive partitions that overlap", microdrive_drive(5000, {{256, 1600, ""}, {1000, 800, ""}}),
       "partitions 1 and 2 overlap"},
      {"a MicroDrive partition in the reserved blocks", microdrive_drive(5000, {{100, 1600, ""}}),
       "partition 1 overlaps the partition map"},
      {"a MicroDrive group of nine", microdrive_drive(5000, std::vector<sized_partition>(9, {256, 10, ""})),
       "its group 1 counts 9 partitions, more than 8"},
      {"a MicroDrive map of no partition", microdrive_drive(5000, {}), "it counts no partition"},
      {"a FocusDrive partition past the end", focus_drive(4000, {{3, 1600, "A"}, {1603, 2400, "B"}}),
       "partition 2 reaches past the end of the drive, at block 4000"},
      {"a FocusDrive map of 31 partitions", focus_drive(4000, {{3, 10, "A"}}, 31),
       "it counts 31 partitions, not 1 to 30"},
      {"a FocusDrive partition over its names", focus_drive(4000, {{2, 10, "A"}}),
       "partition 1 overlaps the partition map"},
  };
  for (const hostile_case& c : cases) {
    SCOPED_TRACE(c.name);
    partition_map map = read_map(c.drive);
    EXPECT_NE(map.scheme, partition_scheme::none);
    EXPECT_NE(map.damage.find(c.damage), std::string::npos) << map.damage;
    EXPECT_TRUE(map.partitions.empty());
  }
}
