#include "prodos/fork_writers.h"

#include <algorithm>

#include "prodos/block_allocation.h"
#include "prodos/entry.h"
#include "prodos/entry_codec.h"
#include "prodos/image.h"
#include "support/bytes.h"

namespace {

result<std::vector<int>> claim(prodos_image& image, int count, std::vector<int>& claimed) {
  result<std::vector<int>> blocks = allocate_blocks(image, count);
  if (blocks.ok()) claimed.insert(claimed.end(), blocks.value().begin(), blocks.value().end());
  return blocks;
}

// One piece (or, past the fork's end, zeros) into a newly claimed block.
void write_piece(prodos_image& image, int block, std::span<const uint8_t> fork, int piece) {
  block_bytes bytes{};
  size_t start = static_cast<size_t>(piece) * block_size;
  if (start < fork.size()) {
    size_t length = std::min<size_t>(block_size, fork.size() - start);
    std::copy_n(fork.begin() + static_cast<long>(start), length, bytes.begin());
  }
  write_claimed_blocks(image, block, 1, bytes.data());
}

// Consecutive whole pieces that went to consecutive blocks, written together
// straight from the fork's bytes.
struct piece_run {
  int first_piece = 0;
  int first_block = 0;
  int count = 0;

  bool extends_to(int piece, int block) const {
    return count > 0 && piece == first_piece + count && block == first_block + count;
  }
  void flush(prodos_image& image, std::span<const uint8_t> fork) {
    if (count > 0)
      write_claimed_blocks(image, first_block, count, fork.data() + static_cast<size_t>(first_piece) * block_size);
    count = 0;
  }
};

void set_index_pointer(block_bytes& index, int i, int block) {
  index[static_cast<size_t>(i)] = static_cast<uint8_t>(block);
  index[static_cast<size_t>(256 + i)] = static_cast<uint8_t>(block >> 8);
}

// The block of each piece: the claimed data blocks handed out in order to the
// pieces that get one, 0 for a hole.
std::vector<int> hand_out_data_blocks(std::span<const uint8_t> fork, const fork_plan& plan,
                                      const std::vector<int>& data_blocks) {
  std::vector<int> block_of_piece(static_cast<size_t>(plan.chunk_count), 0);
  size_t next = 0;
  for (int piece = 0; piece < plan.chunk_count; ++piece)
    if (piece_gets_block(plan, fork, piece) && next < data_blocks.size())
      block_of_piece[static_cast<size_t>(piece)] = data_blocks[next++];
  return block_of_piece;
}

// The pieces into their blocks. Written after the index blocks, which come
// first on the volume, so that a whole small file goes out in one write.
void write_pieces(prodos_image& image, std::span<const uint8_t> fork, const std::vector<int>& block_of_piece) {
  piece_run run;
  for (int piece = 0; piece < static_cast<int>(block_of_piece.size()); ++piece) {
    int block = block_of_piece[static_cast<size_t>(piece)];
    if (block == 0) continue;
    bool whole = static_cast<size_t>(piece + 1) * block_size <= fork.size();
    if (!whole) {
      run.flush(image, fork);
      write_piece(image, block, fork, piece);
    } else if (!run.extends_to(piece, block)) {
      run.flush(image, fork);
      run = {piece, block, 1};
    } else {
      ++run.count;
    }
  }
  run.flush(image, fork);
}

result<int> write_fork(prodos_image& image, std::span<const uint8_t> fork, const fork_plan& plan,
                       std::vector<int>& claimed) {
  switch (plan.storage_type) {
    case storage_seedling: return write_seedling_fork(image, fork, plan, claimed);
    case storage_sapling: return write_sapling_fork(image, fork, plan, claimed);
    default: return write_tree_fork(image, fork, plan, claimed);
  }
}

}  // namespace

result<int> write_seedling_fork(prodos_image& image, std::span<const uint8_t> fork, const fork_plan& plan,
                                std::vector<int>& claimed) {
  result<std::vector<int>> block = claim(image, 1, claimed);
  if (!block.ok()) return block.take_error();
  int key = block.value().front();
  // An all-zero fork longer than one block keeps its length in the entry only.
  write_piece(image, key, plan.all_zero ? std::span<const uint8_t>() : fork, 0);
  return key;
}

result<int> write_sapling_fork(prodos_image& image, std::span<const uint8_t> fork, const fork_plan& plan,
                               std::vector<int>& claimed) {
  result<std::vector<int>> index_block = claim(image, 1, claimed);
  if (!index_block.ok()) return index_block.take_error();
  result<std::vector<int>> data_blocks = claim(image, plan.filled_blocks, claimed);
  if (!data_blocks.ok()) return data_blocks.take_error();
  std::vector<int> block_of_piece = hand_out_data_blocks(fork, plan, data_blocks.value());
  block_bytes index{};
  for (size_t piece = 0; piece < block_of_piece.size(); ++piece)
    set_index_pointer(index, static_cast<int>(piece), block_of_piece[piece]);
  int key = index_block.value().front();
  write_claimed_blocks(image, key, 1, index.data());
  write_pieces(image, fork, block_of_piece);
  return key;
}

result<int> write_tree_fork(prodos_image& image, std::span<const uint8_t> fork, const fork_plan& plan,
                            std::vector<int>& claimed) {
  result<std::vector<int>> master_claim = claim(image, 1, claimed);
  if (!master_claim.ok()) return master_claim.take_error();
  result<std::vector<int>> index_claim = claim(image, plan.index_blocks - 1, claimed);
  if (!index_claim.ok()) return index_claim.take_error();
  result<std::vector<int>> data_claim = claim(image, plan.filled_blocks, claimed);
  if (!data_claim.ok()) return data_claim.take_error();
  int master_block = master_claim.value().front();
  const std::vector<int>& index_blocks = index_claim.value();
  const std::vector<int>& data_blocks = data_claim.value();

  block_bytes master{};
  for (size_t j = 0; j < index_blocks.size(); ++j) set_index_pointer(master, static_cast<int>(j), index_blocks[j]);
  write_claimed_blocks(image, master_block, 1, master.data());

  // Every index block of the plan is written, also one whose pieces are all holes.
  std::vector<int> block_of_piece = hand_out_data_blocks(fork, plan, data_blocks);
  std::vector<block_bytes> indexes(index_blocks.size(), block_bytes{});
  for (size_t piece = 0; piece < block_of_piece.size(); ++piece)
    set_index_pointer(indexes[piece / pointers_per_index], static_cast<int>(piece % pointers_per_index),
                      block_of_piece[piece]);
  for (size_t j = 0; j < index_blocks.size(); ++j) write_claimed_blocks(image, index_blocks[j], 1, indexes[j].data());
  write_pieces(image, fork, block_of_piece);
  return master_block;
}

result<int> write_file_blocks(prodos_image& image, const file_contents& contents, const file_block_plan& plan) {
  std::vector<int> claimed;
  auto fail = [&image, &claimed](status why) {
    release_blocks(image, claimed);
    return why;
  };
  if (plan.entry_storage_type != storage_extended) {
    result<int> key = write_fork(image, contents.data_fork, plan.data, claimed);
    if (!key.ok()) return fail(key.take_error());
    return key;
  }

  result<std::vector<int>> key_claim = claim(image, 1, claimed);
  if (!key_claim.ok()) return fail(key_claim.take_error());
  int key_block = key_claim.value().front();
  result<int> data_fork = write_fork(image, contents.data_fork, plan.data, claimed);
  if (!data_fork.ok()) return fail(data_fork.take_error());
  result<int> resource_fork = write_fork(image, contents.resource_fork, plan.resource, claimed);
  if (!resource_fork.ok()) return fail(resource_fork.take_error());
  int data_key = data_fork.value();
  int resource_key = resource_fork.value();

  block_bytes key{};
  write_mini_entry({plan.data.storage_type, data_key, plan.data.blocks_used(), contents.data_length}, key,
                   data_fork_mini_entry);
  std::copy(contents.folder_info1.begin(), contents.folder_info1.end(), key.begin() + finder_info_1);
  std::copy(contents.folder_info2.begin(), contents.folder_info2.end(), key.begin() + finder_info_2);
  write_mini_entry({plan.resource.storage_type, resource_key, plan.resource.blocks_used(), contents.resource_length},
                   key, resource_fork_mini_entry);
  write_claimed_blocks(image, key_block, 1, key.data());
  return key_block;
}
