// DELETEFILE, DELETEFOLDER and DELETEVOLUME end to end: what changes on the
// volume (the entry's first byte, the file count, the bitmap) and what stays,
// the refusals, damaged volumes, and a consistent volume after every run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/volume_change_support.h"

using namespace test_support;

namespace {

// An entry_place gives a block number and an offset within that block, so block 2 with offset 43
// becomes byte 2 * 512 + 43 = 1067 of the image. The field is counted from the entry's first byte.
size_t at(const entry_place& place, size_t field = 0) {
  return static_cast<size_t>(place.block) * 512 + static_cast<size_t>(place.offset) + field;
}

// One bit stands for each block, highest bit first, and a set bit means free. Block 10 is bit 0x20
// of byte 1. A bitmap block covers 4096 blocks, so block 5000 is looked up in the next bitmap
// block, at byte 904 / 8 = 113. Pass bitmap_block when the volume's bitmap does not start at block
// 6.
bool bitmap_free(const std::vector<uint8_t>& bytes, int block, int bitmap_block = 6) {
  return (bytes[static_cast<size_t>(bitmap_block + block / 4096) * 512 + (block % 4096) / 8] >> (7 - block % 8)) & 1;
}

// Uses the same bit order as bitmap_free but assumes that the bitmap starts at block 6. The OR
// leaves the other seven blocks of the byte as they were.
void set_bitmap_free(std::vector<uint8_t>& bytes, int block) {
  bytes[6 * 512 + static_cast<size_t>(block / 8)] |= static_cast<uint8_t>(0x80 >> (block % 8));
}

// The cast is there because block() is called on a non-const builder; the entry is only read. The
// key pointer is stored low byte first at bytes 17 and 18 of the entry.
int key_block_of(const volume_builder& volume, const entry_place& place) {
  const uint8_t* entry = const_cast<volume_builder&>(volume).block(place.block) + place.offset;
  return entry[17] | (entry[18] << 8);
}

// The blocks that a run set free in the bitmap.
std::vector<int> freed_blocks(const change_run& run) {
  // Blocks that were already free before the run are left out, and the list comes out in ascending
  // order, so tests can compare it with a plain vector. It reads the bitmap at block 6.
  std::vector<int> freed;
  for (int block = 0; block < static_cast<int>(run.before.size() / 512); ++block)
    if (!bitmap_free(run.before, block) && bitmap_free(run.after, block)) freed.push_back(block);
  return freed;
}

}  // namespace

// The expected image is the image before the run with three edits, and the whole image is
// compared. A change to any other byte, such as a date or a neighbouring entry, therefore fails
// the test.
TEST(DeleteFile, ClearsTheFirstByteLowersTheCountAndFreesTheBlocks) {
  temp_folder folder;
  volume_builder volume(280, "VOL");
  volume.add_file(volume.root(), "KEEP", pattern_bytes(1000));
  entry_place gone = volume.add_file(volume.root(), "GONE", pattern_bytes(1500, 4));  // index 10, data 11-13
  change_run run = run_change(folder, volume, {"DELETEFILE", "disk.po", "/VOL/GONE"});
  EXPECT_EQ(run.result.exit_code, 0);
  EXPECT_EQ(run.result.output, output_of("  - Delete file '/VOL/GONE' :\n"));
  std::vector<uint8_t> expected = run.before;
  expected[at(gone)] = 0;  // the other 38 bytes of the entry stay
  // The file count of a directory is at byte 37 of its key block, 4 link bytes plus 33 into the
  // header. For the volume directory that is block 2; KEEP and GONE made 2, so 1 remains.
  put_u16(expected, 2 * 512 + 37, 1);
  // These four blocks share byte 1 of the bitmap, which gains 0x20, 0x10, 0x08 and 0x04, or 0x3C
  // together.
  for (int block : {10, 11, 12, 13}) set_bitmap_free(expected, block);
  EXPECT_EQ(run.after, expected);
  EXPECT_EQ(run.volume.files.size(), 1u);
  EXPECT_EQ(run.volume.files.at("/VOL/KEEP").data, pattern_bytes(1000));
  expect_consistent(run.volume);
  expect_check_volume_clean(folder);
}

// The file under test is laid between BEFORE and AFTER, so the blocks it owns are found from its
// neighbours and not from a list per storage kind. A data, index or master index block that the
// delete misses shows up as a gap in the freed range.
TEST(DeleteFile, EveryStorageKindFreesEveryBlockItOwns) {
  // Past 131072 bytes a file needs a second index block. The last byte lies in data block 139999 /
  // 512 = 273, entry 17 of that second index, so both index blocks hold a pointer while the blocks
  // between are zeros.
  std::vector<uint8_t> sparse_tree(140000, 0);
  sparse_tree[0] = 1;
  sparse_tree[139999] = 2;
  struct kind {
    const char* name;
    std::vector<uint8_t> data, resource;
    bool forked, sparse;
  } kinds[] = {
      {"SEEDLING", pattern_bytes(512), {}, false, false},
      {"EMPTY", {}, {}, false, false},
      {"SAPLING", pattern_bytes(513), {}, false, false},
      {"TREE", pattern_bytes(131073), {}, false, false},
      {"SPARSE.TREE", sparse_tree, {}, false, true},
      {"FORKED", pattern_bytes(700), pattern_bytes(2000, 8), true, false},
  };
  for (const kind& k : kinds) {
    temp_folder folder;
    volume_builder volume(800, "VOL");
    volume.add_file(volume.root(), "BEFORE", pattern_bytes(100));
    // Allocating a block and giving it straight back tells where the next file will start without
    // using the block up.
    int first_free = volume.allocate();
    volume.set_free(first_free, true);
    if (k.forked)
      volume.add_forked_file(volume.root(), k.name, k.data, k.resource);
    else
      volume.add_file(volume.root(), k.name, k.data, {.sparse = k.sparse});
    volume.add_file(volume.root(), "AFTER", pattern_bytes(100, 2));
    // AFTER takes one data block, so the next block handed out is one past it. That block is given
    // back too, or it would stay marked used with no owner.
    int after_block = volume.allocate() - 1;  // AFTER's data block
    volume.set_free(after_block + 1, true);
    change_run run = run_change(folder, volume, {"DELETEFILE", "disk.po", std::string("/VOL/") + k.name});
    // The range stops short of AFTER's own block. TREE, for example, should give back 257 data
    // blocks, 2 index blocks and 1 master index, 260 in all.
    std::vector<int> expected;
    for (int block = first_free; block < after_block; ++block) expected.push_back(block);
    EXPECT_EQ(freed_blocks(run), expected) << k.name;
    EXPECT_EQ(run.volume.files.size(), 2u) << k.name;
    EXPECT_EQ(run.volume.files.at("/VOL/AFTER").data, pattern_bytes(100, 2));
    expect_consistent(run.volume);
    expect_check_volume_clean(folder);
  }
}

// A sapling or tree of EOF 0 still owns its index block: the delete frees it.
TEST(DeleteFile, EmptySaplingAndTreeFreeTheirKeyBlock) {
  // Storage type 2 is a sapling and 3 a tree. The entry is placed by hand with a single allocated
  // block, and the exact comparison below fails if the delete frees more than that block.
  for (int storage : {2, 3}) {
    temp_folder folder;
    volume_builder volume(280, "VOL");
    int key = volume.allocate();
    volume.place_entry(volume.root(),
                       {.storage_type = storage, .name = "E", .key_block = key, .blocks_used = 1, .eof = 0});
    volume.save(folder.file("disk.po"));
    expect_check_volume_clean(folder);  // the check counts the key block as the file's
    change_run run = run_change(folder, volume, {"DELETEFILE", "disk.po", "/VOL/E"});
    EXPECT_EQ(freed_blocks(run), std::vector<int>{key}) << storage;
    expect_consistent(run.volume);
    expect_check_volume_clean(folder);
  }
}

// Covers both ends of the count: from 1 down to 0, and a count that is already 0 while the folder
// still lists files.
TEST(DeleteFile, LastFileOfAFolderLeavesCountZeroAndAZeroCountStaysZero) {
  temp_folder folder;
  volume_builder volume(280, "VOL");
  directory_handle dir = volume.add_folder(volume.root(), "DIR");
  entry_place only = volume.add_file(dir, "ONLY", pattern_bytes(10));
  size_t count_at = static_cast<size_t>(dir.blocks[0]) * 512 + 37;
  change_run run = run_change(folder, volume, {"DELETEFILE", "disk.po", "/VOL/DIR/ONLY"});
  EXPECT_EQ(get_u16(run.after, count_at), 0);
  EXPECT_EQ(run.after[at(only)], 0);
  expect_consistent(run.volume);

  // A damaged count of 0 does not wrap to 65535.
  volume.block(dir.blocks[0])[37] = 0;
  // The builder still holds ONLY, because the first delete ran on the saved image. A second file
  // makes the count of 0 wrong by two.
  volume.add_file(dir, "OTHER", pattern_bytes(10));
  // Adding OTHER raises the count, so it is cleared again. Clearing the low byte is enough, since
  // the count is far below 256.
  volume.block(dir.blocks[0])[37] = 0;
  run = run_change(folder, volume, {"DELETEFILE", "disk.po", "/VOL/DIR/ONLY"});
  EXPECT_EQ(get_u16(run.after, count_at), 0);
  EXPECT_EQ(run.after[at(only)], 0);
}

// The count goes down in the folder's key block, whichever block of its chain
// holds the entry and whatever the entry's header pointer says.
TEST(DeleteFile, FileInTheThirdBlockOfAFolderWithAWrongHeaderPointer) {
  // A directory block holds 13 entries, and the header takes the first place in the key block. The
  // 30 files therefore fill 12 + 13 places and leave 5 in the third block, where F29 comes last.
  temp_folder folder;
  volume_builder volume(280, "VOL");
  directory_handle dir = volume.add_folder(volume.root(), "DIR");
  entry_place last;
  for (int i = 0; i < 30; ++i)
    last = volume.add_file(dir, "F" + std::to_string(i), pattern_bytes(5, static_cast<uint8_t>(i)));
  ASSERT_EQ(dir.blocks.size(), 3u);
  ASSERT_EQ(last.block, dir.blocks[2]);
  // Bytes 37 and 38 of an entry name the key block of its directory. A delete that trusted them
  // here would lower a number inside the third block and leave the real count at 30.
  volume.block(last.block)[last.offset + 37] = static_cast<uint8_t>(last.block);  // names its own block
  volume.block(last.block)[last.offset + 38] = 0;
  change_run run = run_change(folder, volume, {"DELETEFILE", "disk.po", "/VOL/DIR/F29"});
  std::vector<uint8_t> expected = run.before;
  expected[at(last)] = 0;
  put_u16(expected, static_cast<size_t>(dir.blocks[0]) * 512 + 37, 29);
  // A file of 5 bytes has no index block, so its key block is its one data block and the one bit
  // that changes.
  set_bitmap_free(expected, key_block_of(volume, last));
  EXPECT_EQ(run.after, expected);
  EXPECT_EQ(run.volume.files.size(), 29u);
}

// The suffix counts from the '#': six characters after it are cut off whatever they are. With two
// or five the whole text is taken as the name, so A#12 is not found although a file A exists.
TEST(DeleteFile, TypeSuffixIsCutOnlyWhenSixCharactersFollowTheMark) {
  struct suffix_case {
    std::string path, messages;
    size_t files_left;
  } cases[] = {
      {"/VOL/THING.S16#B30000", "", 1},
      {"/VOL/THING.S16#ZZZZZZ", "", 1},  // any six characters
      {"/VOL/A#12",
       "  Error : Can't get file from Image, File not found.\n  Error : Invalid Prodos File path '/VOL/A#12'.\n", 2},
      {"/VOL/THING.S16#B3000",
       "  Error : Can't get file from Image, File not found.\n  Error : Invalid Prodos File path '/VOL/THING.S16#B3000'.\n",
       2},
  };
  for (const suffix_case& c : cases) {
    temp_folder folder;
    volume_builder volume(280, "VOL");
    volume.add_file(volume.root(), "THING.S16", pattern_bytes(10), {.file_type = 0xB3});
    volume.add_file(volume.root(), "A", pattern_bytes(10));
    change_run run = run_change(folder, volume, {"DELETEFILE", "disk.po", c.path});
    EXPECT_EQ(run.result.output, output_of("  - Delete file '" + c.path + "' :\n", c.messages)) << c.path;
    EXPECT_EQ(run.volume.files.size(), c.files_left) << c.path;
    // Two files left means that the path was refused, and a refusal must leave the image byte for
    // byte the same.
    if (c.files_left == 2) {
      EXPECT_EQ(run.after, run.before);
    }
    expect_consistent(run.volume);
  }
}

// The text depends on where the lookup stops: a folder named as a file counts as not found, a
// missing name inside a subfolder gets the message without a reason, and a wrong volume name is
// reported as such.
TEST(DeleteFile, RefusalsChangeNothing) {
  struct refusal {
    std::string path, messages;
  } cases[] = {
      {"/VOL/DIR",
       "  Error : Can't get file from Image, File not found.\n  Error : Invalid Prodos File path '/VOL/DIR'.\n"},
      {"/VOL/DIR/NONE", "  Error : Can't get file from Image.\n  Error : Invalid Prodos File path '/VOL/DIR/NONE'.\n"},
      {"/OTHER/F",
       "  Error : Can't get file from Image, Wrong volume name.\n  Error : Invalid Prodos File path '/OTHER/F'.\n"},
  };
  for (const refusal& c : cases) {
    temp_folder folder;
    volume_builder volume(280, "VOL");
    directory_handle dir = volume.add_folder(volume.root(), "DIR");
    volume.add_file(dir, "F", pattern_bytes(10));
    change_run run = run_change(folder, volume, {"DELETEFILE", "disk.po", c.path});
    EXPECT_EQ(run.result.output, output_of("  - Delete file '" + c.path + "' :\n", c.messages));
    EXPECT_EQ(run.after, run.before);
  }
}

// Index pointers beyond the end of the image are skipped when blocks are freed.
TEST(DeleteFile, BlocksBeyondTheImageAreSkipped) {
  temp_folder folder;
  volume_builder volume(280, "VOL");
  entry_place place = volume.add_file(volume.root(), "FAR", pattern_bytes(2000));
  int index = key_block_of(volume, place);
  // An index block keeps the low bytes of its pointers in its first half and the high bytes in its
  // second, so bytes 1 and 257 together form pointer 1. It becomes 0x4040, block 16448 of a
  // 280-block image. Its bit would be 2056 bytes into the bitmap, which is byte 8 of block 10,
  // well outside the single bitmap block.
  volume.block(index)[1] = 0x40;  // second data block: 0x4000 + low byte
  volume.block(index)[257] = 0x40;
  volume.add_file(volume.root(), "NEAR", pattern_bytes(30));
  change_run run = run_change(folder, volume, {"DELETEFILE", "disk.po", "/VOL/FAR"});
  EXPECT_EQ(run.result.output, output_of("  - Delete file '/VOL/FAR' :\n"));
  EXPECT_EQ(run.after.size(), run.before.size());
  EXPECT_EQ(run.volume.files.at("/VOL/NEAR").data, pattern_bytes(30));
  EXPECT_TRUE(bitmap_free(run.after, index));
}

// The folder removed holds folders two levels down, one folder longer than a block, a tree file, a
// forked file and an empty one, so freeing has to recurse and handle different storage kinds in
// one run.
TEST(DeleteFolder, NestedTreeGoesWholeAndTheParentCountDropsByOne) {
  temp_folder folder;
  volume_builder volume(1600, "VOL");
  volume.add_file(volume.root(), "KEEP.ME", pattern_bytes(3000, 7));
  directory_handle top = volume.add_folder(volume.root(), "TOP");
  directory_handle middle = volume.add_folder(top, "MIDDLE");
  directory_handle deep = volume.add_folder(middle, "DEEP");
  directory_handle wide = volume.add_folder(top, "WIDE");
  for (int i = 0; i < 20; ++i)
    volume.add_file(wide, "W" + std::to_string(i), pattern_bytes(600, static_cast<uint8_t>(i)));
  volume.add_file(deep, "D", pattern_bytes(140000));
  volume.add_forked_file(middle, "FORK", pattern_bytes(10), pattern_bytes(600));
  volume.add_file(top, "T", {});
  // The name begins with TOP, so a lookup that compared only the start of a name could take the
  // wrong folder.
  directory_handle sibling = volume.add_folder(volume.root(), "TOP2");
  volume.add_file(sibling, "S", pattern_bytes(900, 3));
  int free_before = read_volume_bytes(volume.bytes()).free_blocks;

  // The path is given in lower case: it must match the names on the volume all the same, and the
  // message repeats it as typed.
  change_run run = run_change(folder, volume, {"DELETEFOLDER", "disk.po", "/vol/top"});
  EXPECT_EQ(run.result.output, output_of("  - Delete folder '/vol/top' :\n"));
  EXPECT_EQ(get_u16(run.after, 2 * 512 + 37), 2);  // KEEP.ME and TOP2
  EXPECT_EQ(run.volume.folders, (std::set<std::string>{"/VOL/TOP2"}));
  EXPECT_EQ(run.volume.files.size(), 2u);
  EXPECT_EQ(run.volume.files.at("/VOL/KEEP.ME").data, pattern_bytes(3000, 7));
  EXPECT_EQ(run.volume.files.at("/VOL/TOP2/S").data, pattern_bytes(900, 3));
  // The 7 fixed blocks are boot, directory and bitmap. KEEP.ME has 6 data blocks and an index, S
  // has 2 and an index, and TOP2 has one directory block, which leaves 1582 free.
  EXPECT_EQ(run.volume.free_blocks, 1600 - 7 - 7 - 3 - 1);  // fixed blocks, KEEP.ME, S, TOP2
  EXPECT_GT(run.volume.free_blocks, free_before);
  expect_consistent(run.volume);
  expect_check_volume_clean(folder);
}

// The paths name a file in the root, nothing, the volume itself, a file inside a folder and a
// folder on another volume. All get the same message.
TEST(DeleteFolder, RefusalsChangeNothing) {
  for (const std::string path : {"/VOL/F", "/VOL/NONE", "/VOL", "/VOL/DIR/F", "/X/DIR"}) {
    temp_folder folder;
    volume_builder volume(280, "VOL");
    directory_handle dir = volume.add_folder(volume.root(), "DIR");
    volume.add_file(dir, "F", pattern_bytes(10));
    volume.add_file(volume.root(), "F", pattern_bytes(10));
    change_run run = run_change(folder, volume, {"DELETEFOLDER", "disk.po", path});
    EXPECT_EQ(run.result.output, output_of("  - Delete folder '" + path + "' :\n",
                                           "  Error : Invalid Prodos Folder path '" + path + "'.\n"));
    EXPECT_EQ(run.after, run.before);
  }
}

// With 65535 blocks the bitmap needs 16 blocks, 6 to 21, so block 22 is the first that may be free
// afterwards. The flag bits 0x8000 | 0x2000 mark the second letter as lower case, which is why the
// message says BiG while the stored name is BIG.
TEST(DeleteVolume, LargestVolumeKeepsItsBitmapAndZeroesEveryOtherBlock) {
  temp_folder folder;
  volume_builder volume(65535, "BIG", 0x8000 | 0x2000);
  directory_handle dir = volume.add_folder(volume.root(), "DIR");
  volume.add_file(dir, "F", pattern_bytes(200000));
  volume.add_file(volume.root(), "G", pattern_bytes(100));
  std::fill_n(volume.block(65534), 512, 0x55);  // a free block that holds something
  change_run run = run_change(folder, volume, {"DELETEVOLUME", "disk.po"});
  EXPECT_EQ(run.result.output, output_of("  - Delete volume 'BiG' :\n"));
  const std::vector<uint8_t>& after = run.after;
  // Stops at the first wrong bit, since one mistake in the bitmap could otherwise report thousands
  // of blocks.
  for (int block = 0; block < 65535; ++block) {
    if (bitmap_free(after, block) != (block >= 22)) {
      ADD_FAILURE() << "bitmap bit of block " << block;
      break;
    }
  }
  for (size_t byte = 22 * 512; byte < after.size(); ++byte) {
    if (after[byte] != 0) {
      ADD_FAILURE() << "byte " << byte << " of a freed block";
      break;
    }
  }
  // The header keeps everything but the modification date and the count.
  size_t key = 2 * 512;
  // The first 43 bytes are the 4 link bytes and the 39-byte header. Bytes 22 to 25, the
  // modification date, are left unchecked because the run may set them; 37 and 38, the count, must
  // be 0.
  for (size_t i = 0; i < 43; ++i)
    if (i < 22 || i > 25) {
      EXPECT_EQ(after[key + i], i == 37 || i == 38 ? 0 : run.before[key + i]) << i;
    }
  for (size_t i = 43; i < 512; ++i) EXPECT_EQ(after[key + i], 0) << i;
  // The directory's four blocks must still be linked both ways: block 4 points back to 3 and on to
  // 5, and block 5 ends the chain with 0.
  for (int block = 3; block <= 5; ++block) {
    size_t start = static_cast<size_t>(block) * 512;
    EXPECT_EQ(get_u16(after, start), block - 1);
    EXPECT_EQ(get_u16(after, start + 2), block == 5 ? 0 : block + 1);
  }
  EXPECT_TRUE(run.volume.files.empty());
  EXPECT_TRUE(run.volume.folders.empty());
  EXPECT_EQ(run.volume.volume_name, "BIG");
  expect_consistent(run.volume);
  expect_check_volume_clean(folder);
}

// A volume directory chain that leaves blocks 2-5 ends at the last block that
// is rewritten, and a bitmap elsewhere than block 6 stays used.
TEST(DeleteVolume, UnusualLayoutStaysConsistent) {
  temp_folder folder;
  volume_builder volume(280, "ODD");
  volume.add_file(volume.root(), "F", pattern_bytes(5000));
  // Chain 2 -> 3 -> 20 (block 4 and 5 unused), bitmap moved to block 30.
  put_u16(volume.bytes(), 3 * 512 + 2, 20);
  // The bitmap is copied before the header's pointer, at byte 39 of block 2, is moved to it. Block
  // 6 is then an ordinary block still marked used, and block 30 is marked free in its own bitmap.
  std::vector<uint8_t>& bytes = volume.bytes();
  std::copy_n(bytes.begin() + 6 * 512, 512, bytes.begin() + 30 * 512);
  put_u16(bytes, 2 * 512 + 39, 30);
  volume.save(folder.file("disk.po"));
  run_result run = run_prodisk({"DELETEVOLUME", "disk.po"}, folder.path().string());
  EXPECT_EQ(run.output, output_of("  - Delete volume 'ODD' :\n"));
  std::vector<uint8_t> after = read_file(folder.path() / "disk.po");
  EXPECT_EQ(get_u16(after, 3 * 512 + 2), 0);  // the chain ends at block 3
  EXPECT_FALSE(bitmap_free(after, 30, 30));   // the bitmap stays used
  // Block 20 is cut from the chain and block 6 no longer holds the bitmap, so both must come out
  // free.
  EXPECT_TRUE(bitmap_free(after, 20, 30));
  EXPECT_TRUE(bitmap_free(after, 6, 30));
  // Blocks 4 and 5 stay used although the shortened chain no longer reaches them.
  for (int block : {0, 1, 2, 3, 4, 5}) EXPECT_FALSE(bitmap_free(after, block, 30)) << block;
  volume_snapshot snapshot = read_volume(folder.path() / "disk.po");
  expect_consistent(snapshot);
}
