// Block statistics, owned-block lists and fork contents of each storage type.
#include <gtest/gtest.h>

#include "prodos/block_maps.h"
#include "prodos/image.h"
#include "prodos/path_lookup.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

class BlockMapsTest : public ::testing::Test {
 protected:
  const file_descriptive_entry& load_single(volume_builder& volume) {
    volume.save(folder.file("disk.po"));
    image = load_image(folder.file("disk.po")).value_or(nullptr);
    EXPECT_TRUE(image);
    EXPECT_EQ(image->file_list.count() + image->folder_list.count(), 1);
    return image->file_list.count() ? *image->file_list.get(1) : *image->folder_list.get(1);
  }

  static void set_pointer(uint8_t* index, int i, int block) {
    index[i] = static_cast<uint8_t>(block);
    index[256 + i] = static_cast<uint8_t>(block >> 8);
  }

  temp_folder folder;
  std::unique_ptr<prodos_image> image;
};

struct expected_usage {
  int data_block, index_block, sparse_block;
  std::vector<int> used;
};

void expect_usage(const file_descriptive_entry& entry, const expected_usage& expected) {
  EXPECT_EQ(entry.data_block(), expected.data_block);
  EXPECT_EQ(entry.index_block(), expected.index_block);
  EXPECT_EQ(entry.sparse_block, expected.sparse_block);
  EXPECT_EQ(entry.tab_used_block, expected.used);
}

}  // namespace

TEST_F(BlockMapsTest, SeedlingWithNoBytesStillOwnsItsKeyBlock) {
  volume_builder volume(280);
  volume.place_entry(volume.root(), {.storage_type = 1, .name = "EMPTY", .key_block = 20, .blocks_used = 1, .eof = 0});
  const file_descriptive_entry& entry = load_single(volume);
  expect_usage(entry, {1, 0, 0, {20}});
  file_contents contents;
  EXPECT_EQ(get_file_contents(*image, entry, contents), 0);
  EXPECT_TRUE(contents.data_fork.empty());
}

// Its catalog figures stay (one index block, no data), and its block list names
// the key block, so a delete frees it and the check counts it as the file's.
TEST_F(BlockMapsTest, EmptySaplingAndTreeStillOwnTheirKeyBlock) {
  for (int storage : {2, 3}) {
    volume_builder volume(280);
    volume.place_entry(volume.root(),
                       {.storage_type = storage, .name = "E", .key_block = 20, .blocks_used = 1, .eof = 0});
    expect_usage(load_single(volume), {0, 1, 0, {20}});
  }
}

TEST_F(BlockMapsTest, SizesOnBlockBoundaries) {
  struct size_case {
    size_t length;
    int storage_type;
    expected_usage usage;  // block numbers start at the builder's first free block, 7
  };
  const size_case cases[] = {
      {512, 1, {1, 0, 0, {7}}},
      {513, 2, {2, 1, 0, {8, 9, 7}}},
      {1024, 2, {2, 1, 0, {8, 9, 7}}},
  };
  for (const auto& c : cases) {
    volume_builder volume(280);
    std::vector<uint8_t> data = pattern_bytes(c.length);
    volume.add_file(volume.root(), "F", data);
    const file_descriptive_entry& entry = load_single(volume);
    EXPECT_EQ(entry.storage_type, c.storage_type);
    expect_usage(entry, c.usage);
    file_contents contents;
    ASSERT_EQ(get_file_contents(*image, entry, contents), 0);
    EXPECT_EQ(contents.data_fork, data) << c.length;
  }
}

TEST_F(BlockMapsTest, TreeWithAMissingIndexBlockReadsZerosThere) {
  volume_builder volume(1600);
  std::vector<uint8_t> data = pattern_bytes(600 * 512);
  volume.add_file(volume.root(), "TREE", data);
  volume.save(folder.file("disk.po"));
  // Cut the second index block out of the master index.
  int master = 7;
  set_pointer(volume.block(master), 1, 0);
  const file_descriptive_entry& entry = load_single(volume);
  EXPECT_EQ(entry.storage_type, 3);
  EXPECT_EQ(entry.index_block(), 4);  // master + 3 index blocks, the missing one included
  EXPECT_EQ(entry.sparse_block, 256);
  file_contents contents;
  ASSERT_EQ(get_file_contents(*image, entry, contents), 0);
  ASSERT_EQ(contents.data_fork.size(), data.size());
  std::fill(data.begin() + 256 * 512, data.begin() + 512 * 512, 0);
  EXPECT_EQ(contents.data_fork, data);
}

TEST_F(BlockMapsTest, SaplingBeyondTwoHundredFiftySixPositionsReadsZeros) {
  volume_builder volume(280);
  std::vector<uint8_t> data = pattern_bytes(2 * 512);
  entry_place place = volume.add_file(volume.root(), "SAPL", data);
  uint8_t* eof = volume.block(place.block) + place.offset + 21;
  eof[0] = 0xFF;
  eof[1] = 0xFF;
  eof[2] = 0xFF;  // 16 MB less one byte
  const file_descriptive_entry& entry = load_single(volume);
  EXPECT_EQ(entry.data_size(), 0xFFFFFF);
  EXPECT_EQ(entry.sparse_block, 32768 - 2);
  file_contents contents;
  ASSERT_EQ(get_file_contents(*image, entry, contents), 0);
  ASSERT_EQ(contents.data_fork.size(), 0xFFFFFFu);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), contents.data_fork.begin()));
  EXPECT_TRUE(std::all_of(contents.data_fork.begin() + 1024, contents.data_fork.end(),
                          [](uint8_t b) { return b == 0; }));
}

TEST_F(BlockMapsTest, ExtendedFileListsItsKeyBlockFirst) {
  volume_builder volume(280);
  std::array<uint8_t, 18> info1{}, info2{};
  info1[0] = 0x11;
  info2[17] = 0x22;
  std::vector<uint8_t> data = pattern_bytes(100), resource = pattern_bytes(600, 5);
  volume.add_forked_file(volume.root(), "FORK", data, resource, info1, info2);
  const file_descriptive_entry& entry = load_single(volume);
  // Key 7, data seedling 8, resource index 9 with data 10 and 11.
  expect_usage(entry, {1, 1, 0, {7, 8, 10, 11, 9}});
  EXPECT_EQ(entry.resource_block(), 2);
  EXPECT_EQ(entry.data_size(), 100);
  EXPECT_EQ(entry.resource_size(), 600);
  file_contents contents;
  ASSERT_EQ(get_file_contents(*image, entry, contents), 0);
  EXPECT_EQ(contents.data_fork, data);
  EXPECT_EQ(contents.resource_fork, resource);
  EXPECT_EQ(contents.folder_info1, info1);
  EXPECT_EQ(contents.folder_info2, info2);
}

TEST_F(BlockMapsTest, ExtendedFileWithAnUnreadableForkHasNoBlocksForIt) {
  volume_builder volume(280);
  volume.add_forked_file(volume.root(), "FORK", pattern_bytes(100), pattern_bytes(10));
  volume.block(7)[256] = 0x09;  // resource fork storage type that no fork has
  const file_descriptive_entry& entry = load_single(volume);
  EXPECT_EQ(entry.tab_used_block, (std::vector<int>{7, 8}));
  EXPECT_EQ(entry.resource_block(), 1);  // its blocks used, with no index block to take off
  file_contents contents;
  EXPECT_EQ(get_file_contents(*image, entry, contents), 1);
}

// A folder owns its whole chain, whatever its entry's blocks_used says: the
// scan reads entries from every block of it.
TEST_F(BlockMapsTest, FolderChainIsBoundedByItsEndAndByLoops) {
  struct chain_case {
    int blocks_used;
    std::vector<int> next_links;  // next pointer of blocks 7, 8, 9
    std::vector<int> listed;
  };
  const chain_case cases[] = {
      {3, {8, 9, 0}, {7, 8, 9}},   {2, {8, 9, 0}, {7, 8, 9}},  // blocks used smaller than the chain
      {1, {8, 9, 8}, {7, 8, 9}},                               // and a loop after it
      {5, {8, 0, 0}, {7, 8}},                                  // the chain ends first
      {100, {8, 9, 7}, {7, 8, 9}},                             // a loop ends at the block listed already
      {100, {7, 0, 0}, {7}},
  };
  for (const auto& c : cases) {
    volume_builder volume(280);
    for (int i = 0; i < 3; ++i) volume.block(7 + i)[2] = static_cast<uint8_t>(c.next_links[static_cast<size_t>(i)]);
    volume.place_entry(volume.root(),
                       {.storage_type = 13, .name = "DIR", .key_block = 7, .blocks_used = c.blocks_used, .eof = 512});
    EXPECT_EQ(load_single(volume).tab_used_block, c.listed) << c.blocks_used;
  }
}

// A chain longer than a few blocks that loops back into itself: each block
// once, in chain order.
TEST_F(BlockMapsTest, LongFolderChainThatLoopsListsEachBlockOnce) {
  volume_builder volume(280);
  std::vector<int> chain;
  for (int block = 7; block <= 46; ++block) {
    chain.push_back(block);
    volume.block(block)[2] = static_cast<uint8_t>(block == 46 ? 30 : block + 1);
  }
  volume.place_entry(volume.root(), {.storage_type = 13, .name = "DIR", .key_block = 7, .blocks_used = 1, .eof = 512});
  EXPECT_EQ(load_single(volume).tab_used_block, chain);
}

TEST_F(BlockMapsTest, SeedlingWithAnEofBeyondItsBlockCountsTheRestAsHoles) {
  volume_builder volume(280);
  volume.place_entry(volume.root(), {.storage_type = 1, .name = "LONG", .key_block = 7, .blocks_used = 1, .eof = 2000});
  std::fill_n(volume.block(7), 512, 0x5A);
  const file_descriptive_entry& entry = load_single(volume);
  expect_usage(entry, {1, 0, 3, {7}});
  file_contents contents;
  ASSERT_EQ(get_file_contents(*image, entry, contents), 0);
  ASSERT_EQ(contents.data_fork.size(), 2000u);
  EXPECT_EQ(contents.data_fork[511], 0x5A);
  EXPECT_EQ(contents.data_fork[512], 0);
}
