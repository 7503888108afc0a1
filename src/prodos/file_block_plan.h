// How a file will be stored before any block is claimed: the storage type of
// each fork, its index blocks, the 512-byte pieces that get a data block, and
// the blocks the whole file takes.
//
// A piece is the 512 bytes of a fork that one data block holds. A piece of
// zeros gets no block (a hole: pointer 0 in its index block), except the first
// piece of a sapling or tree, which always gets one: GS/OS takes a file whose
// first block is a hole for a damaged one.
#pragma once

#include <cstdint>
#include <span>

#include "prodos/file_contents.h"

struct fork_plan {
  int storage_type = 0;   // 1 seedling, 2 sapling, 3 tree
  int chunk_count = 0;    // pieces: the length / 512, rounded up
  int filled_blocks = 0;  // data blocks to write, at least 1
  bool all_zero = false;  // no piece holds a non-zero byte (an empty fork too)
  int index_blocks = 0;   // 0 seedling, 1 sapling, master + index blocks for a tree

  int blocks_used() const { return filled_blocks + index_blocks; }
};

struct file_block_plan {
  int entry_storage_type = 0;  // the fork's type, or 5 with a resource fork
  int blocks_needed = 0;       // every block of the file, an extended key block included
  fork_plan data;
  fork_plan resource;  // all 0 without a resource fork
};

inline constexpr int pointers_per_index = 256;

// True when the piece holds a block on the volume (see above).
bool piece_gets_block(const fork_plan& plan, std::span<const uint8_t> fork, int piece);

fork_plan plan_fork(std::span<const uint8_t> fork);

// The plan of the record's forks.
file_block_plan plan_file_blocks(const file_contents& contents);
