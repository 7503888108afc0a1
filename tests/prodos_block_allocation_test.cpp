// Block allocation and release, free directory slots, the sorted entry arrays
// and the ProDOS volume signature, on volumes built by the tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "prodos/block_allocation.h"
#include "prodos/directory_slots.h"
#include "prodos/entry_lists.h"
#include "prodos/image.h"
#include "prodos/path_lookup.h"
#include "prodos/volume_signature.h"
#include "support/bytes.h"
#include "support/status_checks.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

class AllocationTest : public ::testing::Test {
 protected:
  std::unique_ptr<prodos_image> load(const volume_builder& volume, block_lists lists = block_lists::kept) {
    volume.save(scratch.file("disk.po"));
    return load_image(scratch.file("disk.po"), lists).value_or(nullptr);
  }

  // Only the listed blocks are free in the bitmap.
  static void leave_free_only(volume_builder& volume, const std::vector<int>& free_blocks) {
    for (int b = 0; b < volume.block_count(); ++b) volume.set_free(b, false);
    for (int b : free_blocks) volume.set_free(b, true);
  }

  static bool bitmap_says_free(const prodos_image& image, int block) {
    auto bitmap = block_view(image, image.volume_header.bitmap_block + block / 4096);
    return (bitmap[static_cast<size_t>((block % 4096) / 8)] >> (7 - block % 8)) & 1;
  }

  temp_folder scratch;
};

}  // namespace

TEST_F(AllocationTest, FreshVolumeGivesTheFirstRunAfterTheBitmap) {
  volume_builder volume(280);
  auto image = load(volume);
  ASSERT_TRUE(image);
  int free_before = image->free_block_count;
  EXPECT_EQ(allocate_blocks(*image, 3).value_or({}), (std::vector<int>{7, 8, 9}));
  EXPECT_EQ(image->free_block_count, free_before - 3);
  for (int block : {7, 8, 9}) {
    EXPECT_EQ(image->free_map[static_cast<size_t>(block)], 0);
    EXPECT_FALSE(bitmap_says_free(*image, block));
  }
  EXPECT_TRUE(bitmap_says_free(*image, 10));
  EXPECT_EQ(image->block_modified[6], 1);
  EXPECT_EQ(allocate_blocks(*image, 1).value_or({}), (std::vector<int>{10}));
}

TEST_F(AllocationTest, FirstLongEnoughRunWinsElseTheLowestFreeBlocks) {
  struct allocation_case {
    const char* what;
    std::vector<int> free_blocks;
    int count;
    std::vector<int> expected;
  };
  const allocation_case cases[] = {
      {"a short gap is skipped for a later run", {10, 20, 21, 22, 30}, 3, {20, 21, 22}},
      {"no run: the lowest free blocks", {10, 12, 14, 16}, 3, {10, 12, 14}},
      {"a run that reaches the last usable block", {40, 277, 278, 279}, 3, {277, 278, 279}},
      {"one block: the lowest", {50, 51, 9}, 1, {9}},
  };
  for (const allocation_case& c : cases) {
    SCOPED_TRACE(c.what);
    volume_builder volume(280);
    leave_free_only(volume, c.free_blocks);
    auto image = load(volume);
    ASSERT_TRUE(image);
    EXPECT_EQ(allocate_blocks(*image, c.count).value_or({}), c.expected);
  }
}

TEST_F(AllocationTest, RepeatedClaimsStayLowestFirstAcrossGaps) {
  // A gap of one block below a long run: two-block claims go to the run, the
  // one-block claim to the gap, and a released block is found again.
  volume_builder volume(280);
  leave_free_only(volume, {8, 10, 11, 12, 13, 14, 15});
  auto image = load(volume);
  ASSERT_TRUE(image);
  EXPECT_EQ(allocate_blocks(*image, 2).value_or({}), (std::vector<int>{10, 11}));
  EXPECT_EQ(allocate_blocks(*image, 2).value_or({}), (std::vector<int>{12, 13}));
  EXPECT_EQ(allocate_blocks(*image, 1).value_or({}), (std::vector<int>{8}));
  release_blocks(*image, {11, 12});
  EXPECT_EQ(allocate_blocks(*image, 2).value_or({}), (std::vector<int>{11, 12}));
  EXPECT_EQ(allocate_blocks(*image, 3).value_or({}), (std::vector<int>{}));
  EXPECT_EQ(allocate_blocks(*image, 2).value_or({}), (std::vector<int>{14, 15}));
}

// Whether the load kept each entry's block list (deleting) or marked the
// blocks as it listed them (adding).
TEST_F(AllocationTest, BlocksInUseAreNeverClaimedWhateverTheBitmapSays) {
  for (block_lists lists : {block_lists::kept, block_lists::marked}) {
    SCOPED_TRACE(lists == block_lists::kept ? "lists kept" : "blocks marked");
    volume_builder volume(280);
    entry_place file = volume.add_file(volume.root(), "DATA", pattern_bytes(1500));  // index 7, data 8-10
    directory_handle sub = volume.add_folder(volume.root(), "SUB");                  // key block 11
    (void)file;
    // The bitmap wrongly calls every used block free: boot, directory, bitmap,
    // the file's index and data blocks and the folder's key block.
    for (int b = 0; b <= 11; ++b) volume.set_free(b, true);
    auto image = load(volume, lists);
    ASSERT_TRUE(image);
    EXPECT_EQ(sub.blocks.front(), 11);
    EXPECT_EQ(allocate_blocks(*image, 2).value_or({}), (std::vector<int>{12, 13}));
    EXPECT_EQ(allocate_blocks(*image, 1).value_or({}), (std::vector<int>{14}));
  }
}

// A block the bitmap already calls free is not freed a second time: a free
// count raised for it would let an add that does not fit pass the space check.
TEST_F(AllocationTest, ReleasingABlockThatIsAlreadyFreeCountsItOnce) {
  volume_builder volume(280);
  leave_free_only(volume, {100});
  auto image = load(volume);
  ASSERT_TRUE(image);
  release_blocks(*image, {100, 101, 101});
  EXPECT_EQ(image->free_block_count, 2);
  EXPECT_TRUE(fails_with(called_quietly([&] { return allocate_blocks(*image, 3); }).error(), status_code::no_space,
                         {"  Error : Impossible to allocate 3 blocks. No space left on image.\n"}));
  EXPECT_EQ(allocate_blocks(*image, 2).value_or({}), (std::vector<int>{100, 101}));
}

// The volume directory's chain ends at its next link of 0. Block 0 is the boot
// loader: its bytes 2-3 are code, and the block they happen to name is free.
TEST_F(AllocationTest, BootLoaderBytesAreNoDirectoryLink) {
  volume_builder volume(280);
  volume.block(0)[2] = 9;
  auto image = load(volume);
  ASSERT_TRUE(image);
  EXPECT_EQ(allocate_blocks(*image, 5).value_or({}), (std::vector<int>{7, 8, 9, 10, 11}));
}

// ProDOS reads as many bitmap blocks as the header's block count needs: an
// 800 KB file whose header says 32,767 blocks has its bitmap in blocks 6-13,
// and none of them is handed out, whatever the bitmap says of them.
TEST_F(AllocationTest, BitmapBlocksOfTheHeadersBlockCountAreNeverClaimed) {
  volume_builder volume(1600);
  write_u16(volume.block(2), 41, 32767);
  auto image = load(volume);
  ASSERT_TRUE(image);
  EXPECT_EQ(allocate_blocks(*image, 2).value_or({}), (std::vector<int>{14, 15}));
}

TEST_F(AllocationTest, CandidatesEndAtTheVolumesTotalBlocks) {
  volume_builder volume(280);
  leave_free_only(volume, {266, 267, 268, 269, 270, 271, 279});
  write_u16(volume.block(2), 41, 270);  // total_blocks below the image's 280
  auto image = load(volume);
  ASSERT_TRUE(image);
  EXPECT_EQ(usable_block_end(*image), 270);
  EXPECT_TRUE(fails_with(called_quietly([&] { return allocate_blocks(*image, 5); }).error(), status_code::no_space,
                         {"  Error : Impossible to allocate 5 blocks. No space left on image.\n"}));
  EXPECT_EQ(image->free_block_count, 7);
  EXPECT_EQ(allocate_blocks(*image, 4).value_or({}), (std::vector<int>{266, 267, 268, 269}));
}

TEST_F(AllocationTest, TooFewFreeBlocksChangesNothing) {
  volume_builder volume(280);
  leave_free_only(volume, {100, 101});
  auto image = load(volume);
  ASSERT_TRUE(image);
  EXPECT_TRUE(fails_with(called_quietly([&] { return allocate_blocks(*image, 3); }).error(), status_code::no_space,
                         {"  Error : Impossible to allocate 3 blocks. No space left on image.\n"}));
  EXPECT_EQ(image->free_block_count, 2);
  EXPECT_EQ(image->block_modified[6], 0);
}

TEST_F(AllocationTest, ClaimsSpanningTwoBitmapBlocksUpdateBoth) {
  volume_builder volume(8192);
  leave_free_only(volume, {4094, 4095, 4096, 4097});
  auto image = load(volume);
  ASSERT_TRUE(image);
  EXPECT_EQ(allocate_blocks(*image, 4).value_or({}), (std::vector<int>{4094, 4095, 4096, 4097}));
  for (int block : {4094, 4095, 4096, 4097}) EXPECT_FALSE(bitmap_says_free(*image, block));
  EXPECT_EQ(image->block_modified[6], 1);
  EXPECT_EQ(image->block_modified[7], 1);
  release_blocks(*image, {4097, 4094});
  EXPECT_TRUE(bitmap_says_free(*image, 4094));
  EXPECT_TRUE(bitmap_says_free(*image, 4097));
  EXPECT_FALSE(bitmap_says_free(*image, 4096));
  EXPECT_EQ(image->free_block_count, 2);
  EXPECT_EQ(image->free_map[4097], 1);
}

TEST_F(AllocationTest, SlotsOfTheVolumeDirectory) {
  volume_builder volume(280);
  auto image = load(volume);
  ASSERT_TRUE(image);
  entry_slot slot;
  ASSERT_TRUE(find_entry_slot(*image, nullptr, slot).ok());
  EXPECT_EQ(slot.slot_block, 2);
  EXPECT_EQ(slot.slot_number, 2);
  EXPECT_EQ(slot.directory_key_block, 2);
  EXPECT_EQ(entry_offset_of(2), 43);
  EXPECT_EQ(entry_offset_of(1), 4);
}

TEST_F(AllocationTest, ADeletedSlotIsReusedBeforeLaterEmptyOnes) {
  volume_builder volume(280);
  volume.add_file(volume.root(), "A", {1});
  entry_place b = volume.add_file(volume.root(), "B", {1});
  volume.add_file(volume.root(), "C", {1});
  volume.delete_entry(b);
  auto image = load(volume);
  ASSERT_TRUE(image);
  entry_slot slot;
  ASSERT_TRUE(find_entry_slot(*image, nullptr, slot).ok());
  EXPECT_EQ(slot.slot_block, 2);
  EXPECT_EQ(slot.slot_number, 3);
}

TEST_F(AllocationTest, AFullVolumeDirectoryDoesNotGrow) {
  volume_builder volume(280);
  for (int i = 0; i < 51; ++i) volume.place_entry(volume.root(), raw_entry{1, "F" + std::to_string(i), 6, 0, 0, 0});
  auto image = load(volume);
  ASSERT_TRUE(image);
  int free_before = image->free_block_count;
  entry_slot slot;
  EXPECT_TRUE(fails_with(called_quietly([&] { return find_entry_slot(*image, nullptr, slot); }), status_code::no_space,
                         {"  Error : Volume Directory is full.\n"}));
  EXPECT_EQ(image->free_block_count, free_before);
}

TEST_F(AllocationTest, AFullSubdirectoryGrowsByOneBlock) {
  volume_builder volume(280, "VOL");
  directory_handle sub = volume.add_folder(volume.root(), "SUB");
  for (int i = 0; i < 12; ++i) volume.place_entry(sub, raw_entry{1, "F" + std::to_string(i), 6, 0, 0, 0});
  auto image = load(volume);
  ASSERT_TRUE(image);
  file_descriptive_entry* folder = find_folder_by_path(*image, "/VOL/SUB").value_or(nullptr);
  ASSERT_NE(folder, nullptr);
  int key = folder->key_pointer_block;

  entry_slot slot;
  ASSERT_TRUE(find_entry_slot(*image, folder, slot).ok());
  int grown = slot.slot_block;
  EXPECT_NE(grown, key);
  EXPECT_EQ(slot.slot_number, 1);
  EXPECT_EQ(slot.directory_key_block, key);
  EXPECT_EQ(read_u16(block_view(*image, key).data(), 2), grown);
  EXPECT_EQ(read_u16(block_view(*image, grown).data(), 0), key);
  EXPECT_EQ(read_u16(block_view(*image, grown).data(), 2), 0);
  const uint8_t* entry = block_view(*image, folder->block_location).data() + folder->entry_offset;
  EXPECT_EQ(read_u16(entry, 19), 2);
  EXPECT_EQ(read_u24(entry, 21), 1024);
  EXPECT_EQ(folder->blocks_used, 2);
  EXPECT_FALSE(block_available(*image, grown));

  // The slot stays free until used; once used, the search goes on after it.
  ASSERT_TRUE(find_entry_slot(*image, folder, slot).ok());
  EXPECT_EQ(slot.slot_block, grown);
  EXPECT_EQ(slot.slot_number, 1);
  block_bytes bytes = read_block(*image, grown);
  bytes[4] = 0x11;
  write_block(*image, grown, bytes.data());
  ASSERT_TRUE(find_entry_slot(*image, folder, slot).ok());
  EXPECT_EQ(slot.slot_block, grown);
  EXPECT_EQ(slot.slot_number, 2);
}

TEST_F(AllocationTest, ADirectoryChainThatLoopsIsReportedNotWalkedForever) {
  volume_builder volume(280, "VOL");
  directory_handle sub = volume.add_folder(volume.root(), "SUB");
  for (int i = 0; i < 14; ++i) volume.place_entry(sub, raw_entry{1, "F" + std::to_string(i), 6, 0, 0, 0});
  // The second block's next pointer leads back to the key block.
  write_u16(volume.block(sub.blocks[1]), 2, static_cast<uint32_t>(sub.blocks[0]));
  for (int slot = 3; slot <= 13; ++slot) volume.block(sub.blocks[1])[4 + (slot - 1) * 39] = 0x11;
  auto image = load(volume);
  ASSERT_TRUE(image);
  file_descriptive_entry* folder = find_folder_by_path(*image, "/VOL/SUB").value_or(nullptr);
  ASSERT_NE(folder, nullptr);
  entry_slot slot;
  EXPECT_TRUE(fails_with(called_quietly([&] { return find_entry_slot(*image, folder, slot); }), status_code::damaged,
                         {"  Error : Damaged directory '/VOL/SUB'.\n"}));
}

TEST_F(AllocationTest, EntryArraysStaySortedAndRemoveByIdentity) {
  // Arrays hold entries made with new, as the scan makes them.
  auto named = [](const char* name) {
    auto entry = std::make_unique<file_descriptive_entry>();
    entry->file_name = name;
    return entry;
  };
  auto b_held = named("B"), a_held = named("A.1"), c_held = named("C"), a_twin_held = named("A.1"),
       missing_held = named("A.1");
  file_descriptive_entry *b = b_held.get(), *a = a_held.get(), *c = c_held.get(), *a_twin = a_twin_held.get(),
                         *missing = missing_held.get();
  entry_array list;
  for (file_descriptive_entry* entry : {b, c, a, a_twin}) EXPECT_EQ(entry_list_insert(list, entry), 0);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0]->file_name, "A.1");
  EXPECT_EQ(list[2], b);
  EXPECT_EQ(list[3], c);
  EXPECT_EQ(entry_list_find(list, "a.1")->file_name, "A.1");
  EXPECT_EQ(entry_list_find(list, "c"), c);
  EXPECT_EQ(entry_list_find(list, "A"), nullptr);
  entry_list_remove(list, missing);
  EXPECT_EQ(list.size(), 4u);
  entry_list_remove(list, a_twin);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], a);
  entry_list_remove(list, c);
  EXPECT_EQ(std::vector<file_descriptive_entry*>(list.begin(), list.end()),
            (std::vector<file_descriptive_entry*>{a, b}));
}

TEST_F(AllocationTest, VolumeSignature) {
  struct signature_case {
    const char* what;
    size_t offset;  // in block 2; 0 changes nothing
    uint8_t value;
    bool holds;  // for a change
    bool holds_to_read;
  };
  const signature_case cases[] = {
      {"a ProDOS volume", 0, 0, true, true},
      {"storage type of a subdirectory header", 4, 0xE3, false, false},
      {"entries of 40 bytes", 35, 40, false, false},
      {"12 entries per block", 36, 12, false, false},
      // A truncated image: what it holds can be read, nothing allocated.
      {"bitmap beyond the end of the image", 39, 0x20, false, true},
      {"bitmap at block 0", 39, 0, false, false},
  };
  for (const signature_case& c : cases) {
    SCOPED_TRACE(c.what);
    volume_builder volume(280);
    if (c.offset != 0) volume.block(2)[c.offset] = c.value;
    if (c.offset == 39) volume.block(2)[40] = c.value == 0 ? 0 : 0x01;
    auto image = load(volume);
    ASSERT_TRUE(image);
    EXPECT_EQ(holds_prodos_volume(*image), c.holds);
    EXPECT_EQ(holds_prodos_volume(*image, volume_use::change), c.holds);
    EXPECT_EQ(holds_prodos_volume(*image, volume_use::read), c.holds_to_read);
  }
}

// Adding writes a new file's blocks ahead of its entry, straight into the file,
// but only blocks that nothing on the volume can reach yet: a block this run
// released (the file still leads to it) waits for the final write like any
// other change, and a block already cached reads back with its new bytes.
TEST_F(AllocationTest, ClaimedBlocksGoToTheFileAheadOnlyWhenNothingReachesThem) {
  volume_builder volume(280);
  auto image = load(volume);
  ASSERT_TRUE(image);
  allow_write_ahead(*image);
  std::vector<int> fresh = allocate_blocks(*image, 2).value_or({});
  ASSERT_EQ(fresh, (std::vector<int>{7, 8}));
  EXPECT_EQ(block_view(*image, 8)[0], 0);  // now cached
  std::vector<uint8_t> bytes(2 * block_size, 0xA5);
  write_claimed_blocks(*image, 7, 2, bytes.data());
  EXPECT_EQ(image->block_modified[7] + image->block_modified[8], 0);
  EXPECT_EQ(block_view(*image, 8)[100], 0xA5);  // the cached copy
  EXPECT_EQ(block_view(*image, 7)[100], 0xA5);  // from the queue, not from the file
  ASSERT_TRUE(image->blocks->flush_writes());
  EXPECT_EQ(read_file(scratch.file("disk.po"))[7 * block_size + 100], 0xA5);

  release_blocks(*image, {8});
  ASSERT_EQ(allocate_blocks(*image, 1).value_or({}), (std::vector<int>{8}));
  std::vector<uint8_t> other(block_size, 0x5A);
  write_claimed_blocks(*image, 8, 1, other.data());
  EXPECT_EQ(image->block_modified[8], 1);
  EXPECT_EQ(read_file(scratch.file("disk.po"))[8 * block_size + 100], 0xA5);  // not yet
  EXPECT_EQ(block_view(*image, 8)[100], 0x5A);
  ASSERT_TRUE(write_image(*image).ok());
  EXPECT_EQ(read_file(scratch.file("disk.po"))[8 * block_size + 100], 0x5A);
}
