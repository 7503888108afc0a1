// Inputs the fuzz targets turned up, or that stand for a family of them: each
// once made a reader crash, hang or grow far beyond the image's size.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <random>
#include <set>

#include "inspect/catalog.h"
#include "prodos/block_maps.h"
#include "prodos/image.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

class FuzzRegressionTest : public ::testing::Test {
 protected:
  // Loads the bytes as the fuzz targets do and prints the verbose catalog.
  void load(const std::vector<uint8_t>& bytes) {
    image.reset();
    write_file(folder.file("fuzz.po"), bytes);
    testing::internal::CaptureStdout();
    image = load_image(folder.file("fuzz.po")).value_or(nullptr);
    if (image) print_catalog(*image, 1);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(image);
  }

  size_t listed_blocks() const {
    size_t total = 0;
    for (int i = 1; i <= image->file_list.count(); ++i) total += image->file_list.get(i)->tab_used_block.size();
    for (int i = 1; i <= image->folder_list.count(); ++i) total += image->folder_list.get(i)->tab_used_block.size();
    return total;
  }

  static void put16(uint8_t* at, int value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
  }

  static void set_pointer(uint8_t* index, int i, int block) {
    index[i] = static_cast<uint8_t>(block);
    index[256 + i] = static_cast<uint8_t>(block >> 8);
  }

  // A tree (blocks 120-127) whose master index names one full index block four
  // times: listing it takes the load past 4 x 128 listed blocks, after which
  // the load lists shared blocks once. Placed first in the directory.
  void place_sharing_starter(volume_builder& volume) {
    for (int j = 0; j < 4; ++j) set_pointer(volume.block(120), j, 121);
    for (int i = 0; i < 256; ++i) set_pointer(volume.block(121), i, 122 + i % 6);
    volume.place_entry(
        volume.root(),
        {.storage_type = 3, .name = "STARTER", .key_block = 120, .blocks_used = 8, .eof = 4 * 256 * 512});
  }

  temp_folder folder;
  std::unique_ptr<prodos_image> image;
};

}  // namespace

// A header entry length below 39 made the walk decode the same bytes over and
// over: one entry became up to 254 files that all claimed the same blocks.
TEST_F(FuzzRegressionTest, EntryLengthBelowAnEntryStepsByWholeEntries) {
  for (int entry_length : {0, 1, 20, 38}) {
    volume_builder volume(128);
    volume.add_file(volume.root(), "A", pattern_bytes(10));
    volume.add_file(volume.root(), "B", pattern_bytes(10));
    volume.block(2)[4 + 31] = static_cast<uint8_t>(entry_length);
    volume.block(2)[4 + 32] = 0xFF;  // entries per block
    load(volume.bytes());
    EXPECT_EQ(image->file_list.count(), 2) << entry_length;
  }
}

// A sapling's EOF can claim 32,768 positions of which its index addresses 256;
// the rest are sparse. Counting them used to build a table per entry, and 170
// such entries took seconds.
TEST_F(FuzzRegressionTest, SaplingWithHugeEofCountsItsUnaddressedPositionsAsSparse) {
  volume_builder volume(128);
  for (int i = 0; i < 12; ++i)
    volume.place_entry(
        volume.root(),
        {.storage_type = 2, .name = "S" + std::to_string(i), .key_block = 20, .blocks_used = 3, .eof = 0xFFFFFF});
  set_pointer(volume.block(20), 0, 21);
  set_pointer(volume.block(20), 1, 22);
  load(volume.bytes());
  ASSERT_EQ(image->file_list.count(), 12);
  const file_descriptive_entry& first = *image->file_list.get(1);
  EXPECT_EQ(first.sparse_block, 32768 - 2);
  EXPECT_EQ(first.index_block(), 1);
  EXPECT_EQ(first.tab_used_block, (std::vector<int>{21, 22, 20}));
}

// Many entries that share one tree: each used to list all 32,768 data blocks
// below it, 213 MB and seconds for a 64 KB image (and a message per block in the
// volume check). The first entry lists them until the load has listed 4 times
// the volume's blocks; the others list the shared master index only, with the
// same statistics.
TEST_F(FuzzRegressionTest, EntriesSharingATreeListItsBlocksOnce) {
  volume_builder volume(128);
  directory_handle folder_handle = volume.add_folder(volume.root(), "MANY");
  const int master = 120;
  const int index = 121;
  for (int j = 0; j < 128; ++j) set_pointer(volume.block(master), j, index);  // one index block, 128 times
  for (int i = 0; i < 256; ++i) set_pointer(volume.block(index), i, i % 2 ? 30 + i % 50 : 0);
  for (int i = 0; i < 60; ++i)
    volume.place_entry(folder_handle, {.storage_type = 3,
                                       .name = "T" + std::to_string(i),
                                       .key_block = master,
                                       .blocks_used = 0xFFFF,
                                       .eof = 0xFFFFFF});
  auto start = std::chrono::steady_clock::now();
  load(volume.bytes());
  auto elapsed = std::chrono::steady_clock::now() - start;

  ASSERT_EQ(image->file_list.count(), 60);
  const file_descriptive_entry& first = *image->file_list.get(1);
  // The odd slots of the index block, listed again until the load passes 4 x 128
  // blocks (the folder listed a few before), then the index blocks.
  EXPECT_GE(first.tab_used_block.size(), 4u * 128u - 8u + 129u);
  EXPECT_LE(first.tab_used_block.size(), 5u * 128u + 129u);
  for (int i = 2; i <= image->file_list.count(); ++i) {
    const file_descriptive_entry& other = *image->file_list.get(i);
    EXPECT_EQ(other.tab_used_block, std::vector<int>{master}) << i;
    EXPECT_EQ(other.sparse_block, first.sparse_block);
    EXPECT_EQ(other.index_block(), first.index_block());
  }
  EXPECT_EQ(first.sparse_block, 128 * 128);
  EXPECT_LT(elapsed, std::chrono::seconds(5));

  // Outside a load every block below the entry is listed.
  file_descriptive_entry again = first;
  ASSERT_EQ(get_entry_block_usage(*image, again), 0);
  EXPECT_EQ(again.tab_used_block.size(), 128u * 128u + 129u);
}

// Two files whose index blocks overlap only in part. On an ordinary volume
// both list every block, so the volume check reports each one claimed twice;
// once the load shares, each pointer slot is listed once, by whichever file
// reaches it first.
TEST_F(FuzzRegressionTest, PartlySharedIndexBlockListsEachSlotOnceOnlyWhenSharing) {
  for (bool sharing : {false, true}) {
    SCOPED_TRACE(sharing);
    volume_builder volume(128);
    if (sharing) place_sharing_starter(volume);
    for (int i = 0; i < 4; ++i) set_pointer(volume.block(40), i, 50 + i);
    volume.place_entry(volume.root(),
                       {.storage_type = 2, .name = "A.SHORT", .key_block = 40, .blocks_used = 3, .eof = 1024});
    volume.place_entry(volume.root(),
                       {.storage_type = 2, .name = "B.LONG", .key_block = 40, .blocks_used = 5, .eof = 2048});
    load(volume.bytes());
    int first = sharing ? 2 : 1;
    ASSERT_EQ(image->file_list.count(), first + 1);
    EXPECT_EQ(image->file_list.get(first)->tab_used_block, (std::vector<int>{50, 51, 40}));
    EXPECT_EQ(image->file_list.get(first + 1)->tab_used_block,
              sharing ? (std::vector<int>{52, 53, 40}) : (std::vector<int>{50, 51, 52, 53, 40}));
  }
}

// Folder entries that share one long directory chain: once the load shares,
// the first lists the chain, each later one its key block.
TEST_F(FuzzRegressionTest, FoldersSharingADirectoryChainListItOnce) {
  volume_builder volume(128);
  place_sharing_starter(volume);
  directory_handle shared = volume.add_folder(volume.root(), "SHARED");
  for (int i = 0; i < 40; ++i) volume.add_file(shared, "F" + std::to_string(i), {});
  ASSERT_EQ(shared.blocks.size(), 4u);
  for (int i = 0; i < 10; ++i)
    volume.place_entry(volume.root(), {.storage_type = 13,
                                       .name = "ALIAS" + std::to_string(i),
                                       .key_block = shared.blocks[0],
                                       .blocks_used = 4,
                                       .eof = 2048});
  load(volume.bytes());
  ASSERT_EQ(image->folder_list.count(), 11);
  EXPECT_EQ(image->folder_list.get(1)->tab_used_block, shared.blocks);
  for (int i = 2; i <= image->folder_list.count(); ++i)
    EXPECT_EQ(image->folder_list.get(i)->tab_used_block, std::vector<int>{shared.blocks[0]}) << i;
}

// The worst of the family in 64 KB: 122 directory blocks of 13 entries, all on
// one tree whose master names one full index block 128 times.
TEST_F(FuzzRegressionTest, WholeVolumeOfEntriesOnOneTreeStaysSmall) {
  volume_builder volume(128);
  const int master = 126;
  const int index = 127;
  for (int b = 2; b < 124; ++b) {
    put16(volume.block(b), b == 2 ? 0 : b - 1);
    put16(volume.block(b) + 2, b == 123 ? 0 : b + 1);
    for (int offset = b == 2 ? 43 : 4; offset + 39 <= 512; offset += 39) {
      uint8_t* entry = volume.block(b) + offset;
      entry[0] = 0x31;
      entry[1] = 'T';
      put16(entry + 17, master);
      put16(entry + 19, 0xFFFF);
      entry[21] = entry[22] = entry[23] = 0xFF;
    }
  }
  for (int j = 0; j < 128; ++j) set_pointer(volume.block(master), j, index);
  for (int i = 0; i < 256; ++i) set_pointer(volume.block(index), i, 10 + i % 100);
  load(volume.bytes());
  EXPECT_EQ(image->file_list.count(), 12 + 121 * 13);
  EXPECT_LT(listed_blocks(), 4000u);
}

// Whatever the sharing, the memo of a load changes no statistic and drops no
// block: every fork's statistics are those it has alone, and the blocks listed
// across all files are the same set as without the memo.
TEST_F(FuzzRegressionTest, SharedForksKeepTheirStatisticsAndTheirBlocks) {
  std::mt19937 random(20240314);
  auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int round = 0; round < 40; ++round) {
    volume_builder volume(128);
    // Blocks 20-59 hold index pointers, mostly to each other and to zero.
    for (int block = 20; block < 60; ++block)
      for (int i = 0; i < 256; ++i) set_pointer(volume.block(block), i, pick(0, 2) == 0 ? 0 : pick(1, 70));
    for (int i = 0; i < 12; ++i) {
      int storage = std::array{1, 2, 3, 5}[static_cast<size_t>(pick(0, 3))];
      volume.place_entry(volume.root(), {.storage_type = storage,
                                         .name = "F" + std::to_string(i),
                                         .key_block = pick(18, 62),
                                         .blocks_used = pick(0, 300),
                                         .eof = pick(0, 3) == 0 ? 0xFFFFFF : pick(0, 200000)});
    }
    load(volume.bytes());
    std::set<int> with_memo;
    std::set<int> without_memo;
    for (int position = 1; position <= image->file_list.count(); ++position) {
      const file_descriptive_entry& entry = *image->file_list.get(position);
      file_descriptive_entry alone = entry;
      ASSERT_EQ(get_entry_block_usage(*image, alone), 0);
      EXPECT_EQ(entry.data_block(), alone.data_block());
      EXPECT_EQ(entry.resource_block(), alone.resource_block());
      EXPECT_EQ(entry.index_block(), alone.index_block());
      EXPECT_EQ(entry.sparse_block, alone.sparse_block);
      with_memo.insert(entry.tab_used_block.begin(), entry.tab_used_block.end());
      without_memo.insert(alone.tab_used_block.begin(), alone.tab_used_block.end());
    }
    EXPECT_EQ(with_memo, without_memo) << round;
  }
}
