#include "prodos/file_block_plan.h"

#include <algorithm>

#include "prodos/entry.h"
#include "prodos/image.h"
#include "support/bytes.h"

namespace {

bool piece_is_empty(std::span<const uint8_t> fork, int piece) {
  size_t start = static_cast<size_t>(piece) * block_size;
  size_t end = std::min(fork.size(), start + block_size);
  return std::all_of(fork.begin() + static_cast<long>(start), fork.begin() + static_cast<long>(end),
                     [](uint8_t byte) { return byte == 0; });
}

}  // namespace

bool piece_gets_block(const fork_plan& plan, std::span<const uint8_t> fork, int piece) {
  if (plan.storage_type == storage_seedling) return piece == 0;
  return piece == 0 || !piece_is_empty(fork, piece);
}

fork_plan plan_fork(std::span<const uint8_t> fork) {
  fork_plan plan;
  plan.chunk_count = round_up_divide(static_cast<int>(fork.size()), block_size);
  int non_empty = 0;
  bool first_empty = plan.chunk_count > 0 && piece_is_empty(fork, 0);
  for (int piece = 0; piece < plan.chunk_count; ++piece) non_empty += piece_is_empty(fork, piece) ? 0 : 1;
  plan.all_zero = non_empty == 0;
  if (plan.chunk_count <= 1 || plan.all_zero) {
    plan.storage_type = storage_seedling;
    plan.filled_blocks = 1;
    plan.index_blocks = 0;
  } else if (plan.chunk_count > pointers_per_index) {
    plan.storage_type = storage_tree;
    plan.filled_blocks = non_empty + (first_empty ? 1 : 0);
    plan.index_blocks = round_up_divide(plan.chunk_count, pointers_per_index) + 1;
  } else {
    plan.storage_type = storage_sapling;
    plan.filled_blocks = non_empty + (first_empty ? 1 : 0);
    plan.index_blocks = 1;
  }
  return plan;
}

file_block_plan plan_file_blocks(const file_contents& contents) {
  file_block_plan plan;
  plan.data = plan_fork(contents.data_fork);
  if (contents.has_resource_fork) {
    plan.resource = plan_fork(contents.resource_fork);
    plan.entry_storage_type = storage_extended;
    plan.blocks_needed = plan.data.blocks_used() + plan.resource.blocks_used() + 1;
  } else {
    plan.entry_storage_type = plan.data.storage_type;
    plan.blocks_needed = plan.data.blocks_used();
  }
  return plan;
}
