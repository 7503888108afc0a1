// A partition of a hard drive as a device of its own: its block 0 is the
// drive's block `first`, and reading or writing it touches the drive's other
// blocks (the other partitions, the partition map) not at all, in a bare
// drive file and in the blocks of a 2MG alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "disk/block_slice_device.h"
#include "disk/file_block_device.h"
#include "disk/image_file.h"
#include "disk/image_journal.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

namespace {

using test_support::pattern_bytes;
using test_support::read_file;
using test_support::temp_folder;
using test_support::write_file;

constexpr size_t block = 512;

struct slice_case {
  const char* name;
  size_t data_offset;  // where the drive's blocks begin in the file
  int drive_blocks;
  int first;
  int count;
};

const slice_case slice_cases[] = {
    {"the middle partition of a bare drive", 0, 30, 10, 12},
    {"the first partition, block 0 its own", 0, 16, 0, 8},
    {"the last partition, to the drive's end", 0, 16, 9, 7},
    {"a partition of the blocks of a 2MG", 64, 20, 5, 9},
};

std::unique_ptr<block_slice_device> open_slice(const std::string& path, const slice_case& c) {
  auto drive = std::make_unique<file_block_device>(image_file::open_for_reading(path), path, c.data_offset,
                                                   static_cast<uint64_t>(c.drive_blocks) * block);
  return std::make_unique<block_slice_device>(std::move(drive), c.first, c.count);
}

size_t file_offset(const slice_case& c, int slice_block) {
  return c.data_offset + static_cast<size_t>(c.first + slice_block) * block;
}

}  // namespace

TEST(BlockSliceDevice, ReadsAndWritesItsOwnBlocksOnly) {
  for (const slice_case& c : slice_cases) {
    SCOPED_TRACE(c.name);
    temp_folder folder;
    std::string path = folder.file("drive.hdv");
    std::vector<uint8_t> original = pattern_bytes(c.data_offset + static_cast<size_t>(c.drive_blocks) * block + 40, 7);
    write_file(path, original);
    std::unique_ptr<block_slice_device> slice = open_slice(path, c);
    ASSERT_EQ(slice->block_count(), c.count);

    std::vector<uint8_t> read(static_cast<size_t>(c.count) * block);
    slice->read_blocks(0, c.count, read.data());
    EXPECT_TRUE(std::equal(read.begin(), read.end(), original.begin() + static_cast<long>(file_offset(c, 0))));

    // The first block written ahead, the last one through the journal.
    ASSERT_TRUE(slice->begin_write_ahead());
    std::vector<uint8_t> ahead(block, 0xA5);
    ASSERT_TRUE(slice->write_ahead(0, 1, ahead.data()));
    std::vector<uint8_t> journaled(block, 0x5A);
    block_changes changes;
    changes.journaled.push_back({c.count - 1, 1});
    changes.wrote_ahead = true;
    changes.bytes = [&](int number) { return number == c.count - 1 ? journaled.data() : nullptr; };
    changes.finish_write_ahead = [&] { return slice->finish_write_ahead(); };
    ASSERT_EQ(slice->commit(changes), device_status::done);

    std::vector<uint8_t> expected = original;
    std::fill_n(expected.begin() + static_cast<long>(file_offset(c, 0)), block, 0xA5);
    std::fill_n(expected.begin() + static_cast<long>(file_offset(c, c.count - 1)), block, 0x5A);
    EXPECT_EQ(read_file(path), expected);
    EXPECT_FALSE(std::filesystem::exists(journal_path_of(path)));
  }
}

TEST(BlockSliceDevice, RefusesWritesThatWouldReachPastItsEnd) {
  const slice_case c = slice_cases[0];
  temp_folder folder;
  std::string path = folder.file("drive.hdv");
  std::vector<uint8_t> original = pattern_bytes(static_cast<size_t>(c.drive_blocks) * block, 3);
  write_file(path, original);
  std::unique_ptr<block_slice_device> slice = open_slice(path, c);
  std::vector<uint8_t> bytes(2 * block, 0xEE);

  struct bad_run {
    const char* name;
    block_run run;
  };
  const bad_run bad_runs[] = {
      {"the block after the slice", {c.count, 1}},
      {"a run that starts inside and ends outside", {c.count - 1, 2}},
      {"a block before the slice", {-1, 1}},
  };
  for (const bad_run& bad : bad_runs) {
    SCOPED_TRACE(bad.name);
    ASSERT_TRUE(slice->begin_write_ahead());
    EXPECT_FALSE(slice->write_ahead(bad.run.first, bad.run.count, bytes.data()));
    ASSERT_TRUE(slice->finish_write_ahead());
    block_changes changes;
    changes.journaled.push_back({0, 1});  // a good run first: nothing at all is written
    changes.journaled.push_back(bad.run);
    changes.bytes = [&](int) { return bytes.data(); };
    EXPECT_EQ(slice->commit(changes), device_status::write_failed);
    EXPECT_EQ(read_file(path), original);
  }
}
