// The block cache's prefetching (blocks read ahead in block order, held apart
// from the cache, never newer than a changed block) and the compact block
// lists that entries keep.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "disk/block_cache.h"
#include "prodos/block_list.h"

namespace {

// A decoded disk of `count` blocks, each filled with its number (mod 256).
block_cache numbered_blocks(int count) {
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 512);
  for (int block = 0; block < count; ++block)
    std::fill_n(bytes.begin() + static_cast<long>(block) * 512, 512, static_cast<uint8_t>(block));
  return block_cache(std::move(bytes));
}

}  // namespace

TEST(BlockCachePrefetch, HoldsTheBlocksAskedForUntilDropped) {
  block_cache cache = numbered_blocks(400);
  // Out of order, repeated, near and far apart: read in block order.
  cache.prefetch({300, 7, 9, 7, 250, 30});
  for (int block : {7, 9, 30, 250, 300}) {
    ASSERT_NE(cache.prefetched(block), nullptr) << block;
    EXPECT_EQ(cache.prefetched(block)[0], block % 256) << block;
    EXPECT_EQ(cache.prefetched(block)[511], block % 256) << block;
  }
  // The blocks between near neighbours are read, not held.
  EXPECT_EQ(cache.prefetched(8), nullptr);
  // A second prefetch adds to the first.
  cache.prefetch({8, 399});
  EXPECT_EQ(cache.prefetched(8)[0], 8);
  EXPECT_EQ(cache.prefetched(300)[0], 44);  // 300 mod 256
  uint8_t copy[512];
  cache.read_run(399, 1, copy);
  EXPECT_EQ(copy[0], 399 % 256);
  cache.drop_prefetched();
  EXPECT_EQ(cache.prefetched(7), nullptr);
}

TEST(BlockCachePrefetch, AChangedBlockWinsOverItsPrefetchedBytes) {
  block_cache cache = numbered_blocks(64);
  std::fill_n(cache.block_for_overwrite(5), 512, uint8_t{0xEE});
  cache.prefetch({5, 6});
  EXPECT_EQ(cache.prefetched(5), nullptr);  // held already, not read again
  EXPECT_EQ(cache.block(5)[0], 0xEE);
  uint8_t copy[512];
  cache.read_run(6, 1, copy);
  EXPECT_EQ(copy[0], 6);
}

TEST(BlockList, HoldsFewBlocksInsideAndMoreOutsideThroughCopiesAndMoves) {
  for (int count : {0, 1, 3, 4, 17, 40000}) {
    std::vector<int> blocks;
    for (int i = 0; i < count; ++i) blocks.push_back((i * 7919 + 3) % 65536);
    block_list list = blocks;
    EXPECT_EQ(list.size(), blocks.size()) << count;
    EXPECT_TRUE(list == blocks) << count;
    block_list copy = list;
    block_list moved = std::move(list);
    EXPECT_TRUE(list.empty()) << count;
    EXPECT_TRUE(copy == blocks && moved == blocks) << count;
    moved.push_back(65535);
    blocks.push_back(65535);
    EXPECT_TRUE(moved == blocks) << count;
    EXPECT_EQ(moved[moved.size() - 1], 65535) << count;
    copy = moved;
    EXPECT_TRUE(copy == blocks) << count;
    copy.clear();
    EXPECT_TRUE(copy.empty()) << count;
  }
}
