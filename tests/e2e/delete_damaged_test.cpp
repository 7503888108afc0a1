// Deleting on damaged volumes: an entry that lists the volume's own structures
// or shares blocks with another entry gives back only what nothing else uses,
// so that a later add (in the same REPLACEFILE, or another run) cannot write
// over a block that is still read.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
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
  volume.place_entry(volume.root(),
                     {.storage_type = 1, .name = "ON.BITMAP", .key_block = 6, .blocks_used = 1, .eof = 10});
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
  volume.place_entry(volume.root(),
                     {.storage_type = 2, .name = "TWIN", .key_block = index, .blocks_used = 4, .eof = 1500});
  for (const std::string name : {"FIRST", "TWIN"}) {
    change_run run = run_change(folder, volume, {"DELETEFILE", "disk.po", "/VOL/" + name});
    for (int block = index; block < index + 4; ++block)
      EXPECT_FALSE(bitmap_free(run.after, block)) << name << " " << block;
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
  volume.place_entry(
      volume.root(),
      {.storage_type = 2, .name = "TWIN", .key_block = key_block_at(volume, first), .blocks_used = 4, .eof = 1500});
  write_file(folder.path() / "FIRST", pattern_bytes(1500, 77));
  change_run run = run_change(folder, volume, {"REPLACEFILE", "disk.po", "/VOL", "FIRST"});
  EXPECT_EQ(run.result.output, output_of("  - Replacing file 'FIRST' :\n"));
  EXPECT_EQ(run.volume.files.at("/VOL/FIRST").data, pattern_bytes(1500, 77));
  EXPECT_EQ(run.volume.files.at("/VOL/TWIN").data, pattern_bytes(1500, 1));
}

// A folder whose entry counts 1 block while its directory chain runs on for
// more: the scan reads every block of the chain, and deleting the folder gives
// back every one of them, with every file found there. A chain that loops is
// freed once around; one that runs into a folder that stays frees nothing (the
// other folder still reads those blocks), and that folder keeps its blocks.
TEST(DeleteDamaged, FolderFreesEveryBlockOfItsChainWhateverItsEntryCounts) {
  enum class chain_end { ends, loops_back, runs_into_other_folder };
  struct chain_case {
    const char* name;
    chain_end end;
  };
  const chain_case cases[] = {
      {"chain ends", chain_end::ends},
      {"chain loops back to its second block", chain_end::loops_back},
      {"chain runs into a folder that stays", chain_end::runs_into_other_folder},
  };
  for (const chain_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_folder folder;
    volume_builder volume(1600, "VOL");
    directory_handle other = volume.add_folder(volume.root(), "OTHER");  // scanned first
    volume.add_file(other, "KEPT", pattern_bytes(700, 9));
    directory_handle dir = volume.add_folder(volume.root(), "DIR");
    for (int i = 0; i < 100; ++i)
      volume.add_file(dir, "F" + std::to_string(i), pattern_bytes(10, static_cast<uint8_t>(i)));
    ASSERT_EQ(dir.blocks.size(), 8u);
    uint8_t* entry = volume.block(dir.entry_block) + dir.entry_offset;
    entry[19] = 1;  // blocks_used
    entry[20] = 0;
    uint8_t* last_link = volume.block(dir.blocks.back()) + 2;
    if (c.end == chain_end::loops_back) last_link[0] = static_cast<uint8_t>(dir.blocks[1]);
    if (c.end == chain_end::runs_into_other_folder) last_link[0] = static_cast<uint8_t>(other.blocks[0]);

    change_run run = run_change(folder, volume, {"DELETEFOLDER", "disk.po", "/VOL/DIR"});
    EXPECT_EQ(run.result.output, output_of("  - Delete folder '/VOL/DIR' :\n"));
    EXPECT_EQ(run.volume.folders, std::set<std::string>{"/VOL/OTHER"});
    ASSERT_EQ(run.volume.files.size(), 1u);
    EXPECT_EQ(run.volume.files.at("/VOL/OTHER/KEPT").data, pattern_bytes(700, 9));
    for (int block : other.blocks) EXPECT_FALSE(bitmap_free(run.after, block)) << block;
    if (c.end == chain_end::runs_into_other_folder) {
      for (int block : dir.blocks) EXPECT_FALSE(bitmap_free(run.after, block)) << block;
      continue;
    }
    for (int block : dir.blocks) EXPECT_TRUE(bitmap_free(run.after, block)) << block;
    expect_consistent(run.volume);
    expect_check_volume_clean(folder);
  }
}

// A header whose bitmap pointer lands on the volume directory: writing the
// bitmap back would overwrite the volume's own entries, so no change is made.
// A volume directory of one block may have its bitmap right after it.
TEST(ChangeDamaged, ABitmapOnTheVolumeDirectoryRefusesEveryChange) {
  struct bitmap_case {
    const char* name;
    int bitmap_block;
    bool one_block_directory;  // the volume directory's chain ends at block 2
    int refused_block;         // -1: the change is made
  };
  const bitmap_case cases[] = {
      {"on the directory's second block", 3, false, 3},
      {"on the directory's last block", 5, false, 5},
      {"after a directory of one block", 3, true, -1},
      {"where volumes keep it", 6, false, -1},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"ADDFILE", "disk.po", "/VOL", "NEW"},
      {"DELETEFILE", "disk.po", "/VOL/OLD"},
      {"RENAMEVOLUME", "disk.po", "OTHER"},
      {"DELETEVOLUME", "disk.po"},
  };
  for (const bitmap_case& c : cases) {
    for (const std::vector<std::string>& command : commands) {
      SCOPED_TRACE(std::string(c.name) + ": " + command[0]);
      temp_folder folder;
      write_file(folder.file("NEW"), pattern_bytes(300, 7));
      volume_builder volume(280, "VOL");
      volume.add_file(volume.root(), "OLD", pattern_bytes(700, 3));
      std::vector<uint8_t>& bytes = volume.bytes();
      if (c.bitmap_block != 6) {
        // The bitmap moves with its pointer, so that only the overlap is wrong.
        std::copy_n(bytes.begin() + 6 * 512, 512, bytes.begin() + c.bitmap_block * 512);
        put_u16(bytes, 2 * 512 + 4 + 0x23, c.bitmap_block);
      }
      if (c.one_block_directory) put_u16(bytes, 2 * 512 + 2, 0);
      change_run run = run_change(folder, volume, command);
      if (c.refused_block < 0) {
        EXPECT_NE(run.after, run.before);
        continue;
      }
      char block[16];
      std::snprintf(block, sizeof block, "%04X", c.refused_block);
      EXPECT_EQ(run.result.output, banner() + "  Error : The bitmap of volume 'disk.po' lies on block " + block +
                                       ", which holds the boot code or the volume directory : nothing written.\n");
      EXPECT_EQ(run.result.exit_code, 3);
      EXPECT_EQ(run.after, run.before);
    }
  }
}
