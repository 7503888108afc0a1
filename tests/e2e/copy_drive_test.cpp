// Copies and conversions that meet a partitioned drive or a DiskCopy image:
// a partition as the source of a copy, two partitions of one drive (one file
// under one lock, which the copy must not wait on), a conversion that would
// replace the drive its source lies in, and conversions into DiskCopy images,
// read back with the tests' own DiskCopy reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/disk_copy_image.h"
#include "support/drive_builder.h"
#include "support/test_support.h"
#include "support/volume_builder.h"
#include "support/volume_reader.h"

using namespace test_support;

namespace {

constexpr uint32_t block = 512;
constexpr uint32_t games_first = 64;
constexpr uint32_t work_first = 864;

std::vector<uint8_t> games_volume() {
  volume_builder volume(800, "GAMES");
  volume.add_file(volume.root(), "CHESS", pattern_bytes(3000, 5));
  return volume.bytes();
}

// An Apple map drive of two 800-block volumes.
std::vector<uint8_t> two_volume_drive() {
  std::vector<uint8_t> drive = apm_drive(1664, {apm_map_entry(),
                                                {games_first, 800, "Apple_PRODOS", "GAMES"},
                                                {work_first, 800, "Apple_PRODOS", "WORK"}});
  put_volume(drive, games_first, games_volume());
  put_volume(drive, work_first, volume_builder(800, "WORK").bytes());
  return drive;
}

std::vector<uint8_t> blocks_of(const std::vector<uint8_t>& drive, uint32_t first, uint32_t count) {
  return {drive.begin() + first * block, drive.begin() + (first + count) * block};
}

}  // namespace

// A file copied out of a partition comes over whole, and the drive is only read.
TEST(CopyDrive, APartitionIsASourceLikeAnyVolume) {
  temp_folder folder;
  std::vector<uint8_t> drive = two_volume_drive();
  write_file(folder.file("drive.hdv"), drive);
  write_file(folder.file("new.po"), volume_builder(280, "NEW").bytes());

  run_result result = run_prodisk({"COPYFILE", "drive.hdv@GAMES", "/GAMES/CHESS", "new.po", "/NEW"},
                                  folder.path().string());
  EXPECT_EQ(result.exit_code, 0) << result.output;
  volume_snapshot copy = read_volume(folder.file("new.po"));
  ASSERT_TRUE(copy.files.contains("/NEW/CHESS"));
  EXPECT_EQ(copy.files.at("/NEW/CHESS").data, pattern_bytes(3000, 5));
  EXPECT_EQ(read_file(folder.file("drive.hdv")), drive);
}

// Two partitions of one drive are one file under one lock: the copy reads
// the one partition under the lock it holds to change the other, by number or
// by name, and the map and the source partition stay as they were.
TEST(CopyDrive, BetweenTwoPartitionsOfOneDrive) {
  temp_folder folder;
  std::vector<uint8_t> drive = two_volume_drive();
  const std::vector<std::string> commands[] = {
      {"COPYFILE", "drive.hdv@2", "/GAMES/CHESS", "drive.hdv@3", "/WORK"},
      {"COPYFOLDER", "drive.hdv@GAMES", "/GAMES", "drive.hdv@WORK", "/WORK"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    write_file(folder.file("drive.hdv"), drive);
    run_result result = run_prodisk(command, folder.path().string());
    EXPECT_EQ(result.exit_code, 0) << result.output;
    std::vector<uint8_t> after = read_file(folder.file("drive.hdv"));
    volume_snapshot work = read_volume_bytes(blocks_of(after, work_first, 800));
    EXPECT_EQ(work.problems, std::vector<std::string>{});
    ASSERT_TRUE(work.files.contains("/WORK/CHESS"));
    EXPECT_EQ(work.files.at("/WORK/CHESS").data, pattern_bytes(3000, 5));
    // Everything before the destination partition, the map and the source included.
    EXPECT_TRUE(std::equal(drive.begin(), drive.begin() + work_first * block, after.begin()));
  }
}

// The drive a partition lies in is the source too: converting the partition
// into the drive's own path would lose every other partition.
TEST(CopyDrive, AConversionNeverReplacesTheSourcesDrive) {
  temp_folder folder;
  std::vector<uint8_t> drive = two_volume_drive();
  write_file(folder.file("drive.hdv"), drive);
  run_result refused = run_prodisk({"CONVERTVOLUME", "drive.hdv@2", "drive.hdv"}, folder.path().string());
  EXPECT_EQ(refused.exit_code, 3);
  EXPECT_NE(refused.output.find("  Error : The target image is the source image 'drive.hdv@2'.\n"), std::string::npos)
      << refused.output;
  EXPECT_EQ(read_file(folder.file("drive.hdv")), drive);

  // Into a file of its own, the partition's blocks are the volume.
  EXPECT_EQ(run_prodisk({"CONVERTVOLUME", "drive.hdv@2", "games.po"}, folder.path().string()).exit_code, 0);
  EXPECT_EQ(read_file(folder.file("games.po")), blocks_of(drive, games_first, 800));
}

// A volume of a 3.5-inch size goes into a DiskCopy image with the checksum of
// its blocks and the volume's name; any other size is refused.
TEST(CopyDrive, ConversionsIntoDiskCopyImages) {
  temp_folder folder;
  std::vector<uint8_t> volume = games_volume();
  write_file(folder.file("games.po"), volume);
  ASSERT_EQ(run_prodisk({"CONVERTVOLUME", "games.po", "games.dc"}, folder.path().string()).exit_code, 0);
  std::optional<disk_copy_file> image = read_disk_copy(read_file(folder.file("games.dc")));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->data, volume);
  EXPECT_EQ(image->data_checksum, disk_copy_sum(image->data));
  EXPECT_EQ(image->disk_name, "GAMES");
  EXPECT_EQ(image->tag_size, 0u);

  write_file(folder.file("floppy.po"), volume_builder(280, "FLOPPY").bytes());
  run_result refused = run_prodisk({"CONVERTVOLUME", "floppy.po", "floppy.dc"}, folder.path().string());
  EXPECT_EQ(refused.exit_code, 3);
  EXPECT_NE(refused.output.find("  Error : A DiskCopy image holds a 400 KB, 800 KB or 1440 KB volume only : "
                                "'floppy.po' holds 280 blocks.\n"),
            std::string::npos)
      << refused.output;
  EXPECT_FALSE(std::filesystem::exists(folder.file("floppy.dc")));
}

// A partition takes a volume in place of its own, from another image or from
// another partition of the same drive; the map and the other partitions stay
// as they were, and a volume larger than the partition is refused.
TEST(CopyDrive, AConversionIntoAPartition) {
  temp_folder folder;
  std::vector<uint8_t> drive = two_volume_drive();
  std::vector<uint8_t> other = volume_builder(800, "OTHER").bytes();
  write_file(folder.file("other.po"), other);

  struct into_case {
    const char* name;
    std::string source;
    std::vector<uint8_t> blocks;  // what partition 3 then holds
  };
  const into_case cases[] = {
      {"from another image", "other.po", other},
      {"from another partition of the drive", "drive.hdv@2", games_volume()},
  };
  for (const into_case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(folder.file("drive.hdv"), drive);
    run_result result = run_prodisk({"CONVERTVOLUME", c.source, "drive.hdv@3"}, folder.path().string());
    EXPECT_EQ(result.exit_code, 0) << result.output;
    std::vector<uint8_t> after = read_file(folder.file("drive.hdv"));
    EXPECT_EQ(blocks_of(after, work_first, 800), c.blocks);
    std::vector<uint8_t> expected = drive;
    std::copy(c.blocks.begin(), c.blocks.end(), expected.begin() + work_first * block);
    EXPECT_TRUE(after == expected) << "a byte outside the partition changed";
  }

  write_file(folder.file("drive.hdv"), drive);
  write_file(folder.file("big.po"), volume_builder(1600, "BIG").bytes());
  run_result refused = run_prodisk({"CONVERTVOLUME", "big.po", "drive.hdv@3"}, folder.path().string());
  EXPECT_EQ(refused.exit_code, 3);
  EXPECT_NE(refused.output.find("  Error : Partition 'drive.hdv@3' holds 800 blocks : 'big.po' holds 1600.\n"),
            std::string::npos)
      << refused.output;
  EXPECT_EQ(read_file(folder.file("drive.hdv")), drive);
}
