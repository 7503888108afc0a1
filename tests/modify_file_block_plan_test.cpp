// How a file's forks are planned: storage types, index blocks and the pieces
// that get a data block.
#include <gtest/gtest.h>

#include <vector>

#include "prodos/file_block_plan.h"
#include "support/volume_builder.h"

using test_support::pattern_bytes;

namespace {

std::vector<uint8_t> with_zero_pieces(size_t length, std::initializer_list<int> zero_pieces) {
  std::vector<uint8_t> bytes = pattern_bytes(length);
  for (uint8_t& byte : bytes)
    if (byte == 0) byte = 1;
  for (int piece : zero_pieces)
    for (size_t i = static_cast<size_t>(piece) * 512; i < std::min(length, static_cast<size_t>(piece + 1) * 512); ++i)
      bytes[i] = 0;
  return bytes;
}

}  // namespace

TEST(FileBlockPlan, StorageTypesAndBlocksByLength) {
  struct plan_case {
    const char* what;
    std::vector<uint8_t> fork;
    int storage_type;
    int index_blocks;
    int filled_blocks;
    bool all_zero;
  };
  const plan_case cases[] = {
      {"empty", {}, 1, 0, 1, true},
      {"one byte", {7}, 1, 0, 1, false},
      {"512 bytes", with_zero_pieces(512, {}), 1, 0, 1, false},
      {"513 bytes", with_zero_pieces(513, {}), 2, 1, 2, false},
      {"10,000 zeros", std::vector<uint8_t>(10000, 0), 1, 0, 1, true},
      {"256 pieces", with_zero_pieces(131072, {}), 2, 1, 256, false},
      {"257 pieces", with_zero_pieces(131073, {}), 3, 3, 257, false},
      {"middle pieces empty", with_zero_pieces(5 * 512, {1, 3}), 2, 1, 3, false},
      {"first piece empty still gets a block", with_zero_pieces(4 * 512, {0, 2}), 2, 1, 3, false},
      {"tree whose first index block covers only holes", with_zero_pieces(600 * 512, {0}), 3, 4, 600, false},
  };
  for (const plan_case& c : cases) {
    SCOPED_TRACE(c.what);
    fork_plan plan = plan_fork(c.fork);
    EXPECT_EQ(plan.storage_type, c.storage_type);
    EXPECT_EQ(plan.index_blocks, c.index_blocks);
    EXPECT_EQ(plan.filled_blocks, c.filled_blocks);
    EXPECT_EQ(plan.all_zero, c.all_zero);
  }
}

TEST(FileBlockPlan, PiecesThatGetABlock) {
  std::vector<uint8_t> fork = with_zero_pieces(4 * 512, {0, 2});
  fork_plan plan = plan_fork(fork);
  EXPECT_TRUE(piece_gets_block(plan, fork, 0));
  EXPECT_TRUE(piece_gets_block(plan, fork, 1));
  EXPECT_FALSE(piece_gets_block(plan, fork, 2));
  EXPECT_TRUE(piece_gets_block(plan, fork, 3));
}

TEST(FileBlockPlan, AResourceForkMakesAnExtendedFile) {
  file_contents plain;
  plain.data_fork = with_zero_pieces(513, {});
  file_block_plan sapling = plan_file_blocks(plain);
  EXPECT_EQ(sapling.entry_storage_type, 2);
  EXPECT_EQ(sapling.blocks_needed, 3);
  EXPECT_EQ(sapling.resource.storage_type, 0);

  file_contents forked = plain;
  forked.has_resource_fork = 1;  // an empty companion is still a resource fork
  file_block_plan extended = plan_file_blocks(forked);
  EXPECT_EQ(extended.entry_storage_type, 5);
  EXPECT_EQ(extended.resource.storage_type, 1);
  EXPECT_EQ(extended.blocks_needed, 3 + 1 + 1);
}
