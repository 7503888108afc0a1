// Deleting on damaged volumes: an entry that lists the volume's own structures
// or shares blocks with another entry gives back only what nothing else uses,
// so that a later add (in the same REPLACEFILE, or another run) cannot write
// over a block that is still read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/volume_change_support.h"

using namespace test_support;

namespace {

bool bitmap_free(const std::vector<uint8_t>& bytes, int block) {
  return (bytes[6 * 512 + static_cast<size_t>(block / 8)] >> (7 - block % 8)) & 1;
}

int key_block_at(volume_builder& volume, const entry_place& place) {
  const uint8_t* entry = volume.block(place.block) + place.offset;
  return entry[17] | (entry[18] << 8);
}

}  // namespace

TEST(DeleteDamaged, EntryThatListsTheVolumeStructuresDoesNotFreeThem) {
  temp_folder folder;
  volume_builder volume(280, "VOL");
  volume.place_entry(volume.root(), {.storage_type = 1, .name = "ON.BITMAP", .key_block = 6, .blocks_used = 1, .eof = 10});
  volume.place_entry(volume.root(), {.storage_type = 2, .name = "ON.DIR", .key_block = 3, .blocks_used = 1, .eof = 0});
  volume.place_entry(volume.root(), {.storage_type = 1, .name = "ON.BOOT", .key_block = 1, .blocks_used = 1, .eof = 5});
  for (const std::string name : {"ON.BITMAP", "ON.DIR", "ON.BOOT"}) {
    change_run run = run_change(folder, volume, {"DELETEFILE", "disk.po", "/VOL/" + name});
    EXPECT_EQ(run.result.output, output_of("  - Delete file '/VOL/" + name + "' :\n"));
    for (int block = 0; block <= 6; ++block) EXPECT_FALSE(bitmap_free(run.after, block)) << name << " " << block;
  }
}

TEST(DeleteDamaged, FileThatSharesBlocksWithAnotherFreesNothing) {
  temp_folder folder;
  volume_builder volume(280, "VOL");
  entry_place first = volume.add_file(volume.root(), "FIRST", pattern_bytes(1500, 1));
  int index = key_block_at(volume, first);
  volume.place_entry(volume.root(), {.storage_type = 2, .name = "TWIN", .key_block = index, .blocks_used = 4, .eof = 1500});
  for (const std::string name : {"FIRST", "TWIN"}) {
    change_run run = run_change(folder, volume, {"DELETEFILE", "disk.po", "/VOL/" + name});
    for (int block = index; block < index + 4; ++block) EXPECT_FALSE(bitmap_free(run.after, block)) << name << " " << block;
    const std::string other = name == "FIRST" ? "/VOL/TWIN" : "/VOL/FIRST";
    EXPECT_EQ(run.volume.files.at(other).data, pattern_bytes(1500, 1));
  }
}

// The replaced file shares its index and data blocks with another: the new file
// must not be written over them.
TEST(DeleteDamaged, ReplaceOfACrossLinkedFileLeavesTheOtherFileIntact) {
  temp_folder folder;
  volume_builder volume(280, "VOL");
  entry_place first = volume.add_file(volume.root(), "FIRST", pattern_bytes(1500, 1));
  volume.place_entry(volume.root(), {.storage_type = 2, .name = "TWIN", .key_block = key_block_at(volume, first),
                                     .blocks_used = 4, .eof = 1500});
  write_file(folder.path() / "FIRST", pattern_bytes(1500, 77));
  change_run run = run_change(folder, volume, {"REPLACEFILE", "disk.po", "/VOL", "FIRST"});
  EXPECT_EQ(run.result.output, output_of("  - Replacing file 'FIRST' :\n"));
  EXPECT_EQ(run.volume.files.at("/VOL/FIRST").data, pattern_bytes(1500, 77));
  EXPECT_EQ(run.volume.files.at("/VOL/TWIN").data, pattern_bytes(1500, 1));
}
