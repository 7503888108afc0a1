// Claims the blocks of a new file and writes its forks into them: seedling,
// sapling and tree forks, and the key block of an extended file that holds a
// data fork and a resource fork. Index pointer i of an index block has its low
// byte at i and its high byte at 256 + i; every data block holds its piece
// followed by zeros.
//
// Claim order, which decides where blocks land: an extended file's key block,
// then per fork (data fork first) its key block (the seedling's data block, the
// sapling's index block or the tree's master index block), a tree's index
// blocks, then the data blocks. Each claim takes the first long enough run.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "prodos/file_block_plan.h"
#include "prodos/file_contents.h"
#include "support/status.h"

struct prodos_image;

// Each writes one fork and returns its key block, or the failure of a claim
// (no space). Every block claimed is appended to `claimed`.
result<int> write_seedling_fork(prodos_image& image, std::span<const uint8_t> fork, const fork_plan& plan,
                                std::vector<int>& claimed);
result<int> write_sapling_fork(prodos_image& image, std::span<const uint8_t> fork, const fork_plan& plan,
                               std::vector<int>& claimed);
result<int> write_tree_fork(prodos_image& image, std::span<const uint8_t> fork, const fork_plan& plan,
                            std::vector<int>& claimed);

// Writes the whole file and returns the key block of its entry, or the
// failure of a claim, when every block it had claimed is released again.
result<int> write_file_blocks(prodos_image& image, const file_contents& contents, const file_block_plan& plan);
