#include "prodos/block_allocation.h"

#include <algorithm>
#include <cstdio>

#include "prodos/directory_slots.h"
#include "prodos/entry_codec.h"
#include "prodos/image.h"
#include "support/bytes.h"

namespace {

constexpr int boot_block_count = 2;

// A directory chain from its key block. A next link of 0 ends the chain: block
// 0 is the boot loader, never a directory block, and its bytes 2-3 are code
// that would name some block of the volume. A chain that leaves the image or
// comes back to a block already marked as a directory block ends there too.
void mark_directory_chain(const prodos_image& image, int key_block, zeroed_table<uint8_t>& in_use,
                          zeroed_table<uint8_t>& directory_blocks) {
  for (int block = key_block; block != 0 && block_in_image(image, block);
       block = read_u16(block_view(image, block).data(), directory_next_link)) {
    uint8_t& seen = directory_blocks[static_cast<size_t>(block)];
    if (seen) break;
    seen = 1;
    in_use[static_cast<size_t>(block)] = 1;
  }
}

// The image's map of used blocks, built on its first use; asked for every
// candidate block, so the built map is taken at once.
block_usage& usage_map(prodos_image& image) { return image.usage.built() ? image.usage : volume_block_usage(image); }

// The lowest block where a run of `count` available blocks can start.
int run_search_start(const allocation_state& allocation, int count) {
  int start = 0;
  int known = std::min<int>(count, static_cast<int>(allocation.run_floor.size()) - 1);
  for (int n = 1; n <= known; ++n) start = std::max(start, allocation.run_floor[static_cast<size_t>(n)]);
  return start;
}

void raise_run_floor(allocation_state& allocation, int count, int floor) {
  std::vector<int>& run_floor = allocation.run_floor;
  if (run_floor.size() <= static_cast<size_t>(count)) run_floor.resize(static_cast<size_t>(count) + 1, 0);
  int& bound = run_floor[static_cast<size_t>(count)];
  bound = std::max(bound, floor);
}

// First block of the first run of `count` available blocks, or -1.
int find_free_run(prodos_image& image, int count, int end) {
  int run = 0;
  for (int block = run_search_start(image.allocation, count); block < end; ++block) {
    // Between runs, the blocks the bitmap gives as used are skipped at once:
    // a full volume has few free ones.
    if (run == 0) block = next_marked_block(image.free_map.data(), block, end);
    if (block == end) break;
    run = block_available(image, block) ? run + 1 : 0;
    if (run == count) return block - count + 1;
  }
  return -1;
}

// The lowest `count` available blocks, or fewer when there are not enough.
std::vector<int> find_scattered_blocks(prodos_image& image, int count, int end) {
  std::vector<int> blocks;
  for (int block = run_search_start(image.allocation, 1); block < end && static_cast<int>(blocks.size()) < count;
       ++block) {
    block = next_marked_block(image.free_map.data(), block, end);
    if (block < end && block_available(image, block)) blocks.push_back(block);
  }
  return blocks;
}

// Sets or clears the bitmap bits of blocks given in ascending order, reading
// and writing each bitmap block once.
void update_bitmap(prodos_image& image, const std::vector<int>& ascending_blocks, bool free) {
  size_t i = 0;
  while (i < ascending_blocks.size()) {
    int bitmap_index = ascending_blocks[i] / blocks_per_bitmap_block;
    int bitmap_block = image.volume_header.bitmap_block + bitmap_index;
    block_bytes bitmap = read_block(image, bitmap_block);
    for (; i < ascending_blocks.size() && ascending_blocks[i] / blocks_per_bitmap_block == bitmap_index; ++i) {
      int bit_number = ascending_blocks[i] % blocks_per_bitmap_block;
      uint8_t mask = static_cast<uint8_t>(0x80 >> (bit_number % 8));
      uint8_t& byte = bitmap[static_cast<size_t>(bit_number / 8)];
      byte = free ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
    }
    write_block(image, bitmap_block, bitmap.data());
  }
}

}  // namespace

void mark_volume_structures(const prodos_image& image, zeroed_table<uint8_t>& marks) {
  for (int block = 0; block < boot_block_count; ++block) marks.set_inside(block, 1);
  zeroed_table<uint8_t> walked(static_cast<size_t>(std::max(image.block_count, 0)));
  mark_directory_chain(image, volume_directory_key_block, marks, walked);
  // A header that counts more blocks than the file holds still has ProDOS read
  // every bitmap block its count needs, so none of them may hold file data.
  int bitmap_blocks = volume_bitmap_block_count(image);
  for (int k = 0; k < bitmap_blocks; ++k) marks.set_inside(image.volume_header.bitmap_block + k, 1);
}

int volume_bitmap_block_count(const prodos_image& image) {
  int covered = std::max(image.block_count, image.volume_header.total_blocks);
  return round_up_divide(covered, blocks_per_bitmap_block);
}

namespace {

// The first block of the volume directory's chain, from its key block, for
// which `wanted` holds, or -1. A chain that runs outside blocks 2-5: each step
// leaves the image, ends, or comes back within block_count steps.
template <typename Predicate>
int find_on_volume_directory_chain(const prodos_image& image, Predicate wanted) {
  int next = volume_directory_key_block;
  for (int steps = 0; next != 0 && block_in_image(image, next) && steps < image.block_count; ++steps) {
    if (wanted(next)) return next;
    next = read_u16(block_view(image, next).data(), directory_next_link);
  }
  return -1;
}

}  // namespace

int bitmap_block_on_volume_directory(const prodos_image& image) {
  int first = image.volume_header.bitmap_block;
  int end = first + volume_bitmap_block_count(image);
  if (first < boot_block_count) return first;
  return find_on_volume_directory_chain(image, [first, end](int block) { return block >= first && block < end; });
}

bool is_volume_directory_or_bitmap(const prodos_image& image, int block) {
  int bitmap_first = image.volume_header.bitmap_block;
  if (block >= bitmap_first && block < bitmap_first + volume_bitmap_block_count(image)) return true;
  if (block >= volume_directory_key_block && block <= last_fixed_volume_directory_block) return true;
  return find_on_volume_directory_chain(image, [block](int on_chain) { return on_chain == block; }) >= 0;
}

int usable_block_end(const prodos_image& image) {
  int total = image.volume_header.total_blocks;
  return total > 0 ? std::min(image.block_count, total) : image.block_count;
}

void write_claimed_blocks(prodos_image& image, int first, int count, const uint8_t* source) {
  const std::vector<uint8_t>& released = image.allocation.released;
  bool ahead = image.blocks->writes_ahead() && block_in_image(image, first) && count <= image.block_count - first;
  for (int block = first; ahead && block < first + count; ++block) {
    size_t slot = static_cast<size_t>(block);
    ahead = image.block_modified[slot] == 0 && (released.empty() || released[slot] == 0);
  }
  if (ahead) {
    image.blocks->write_ahead(first, count, source);
    return;
  }
  for (int i = 0; i < count; ++i) write_block(image, first + i, source + static_cast<size_t>(i) * block_size);
}

bool block_available(prodos_image& image, int block) {
  if (!block_in_image(image, block)) return false;
  size_t slot = static_cast<size_t>(block);
  return image.free_map[slot] == 1 && !usage_map(image).used(block);
}

result<std::vector<int>> allocate_blocks(prodos_image& image, int count) {
  if (count <= 0) return std::vector<int>{};
  auto no_space = [count]() {
    return status::failure_formatted(status_code::no_space,
                                     "  Error : Impossible to allocate %d blocks. No space left on image.\n", count);
  };
  if (image.free_block_count < count) return no_space();

  int end = usable_block_end(image);
  allocation_state& allocation = image.allocation;
  std::vector<int> blocks;
  int first = find_free_run(image, count, end);
  if (first >= 0) {
    for (int block = first; block < first + count; ++block) blocks.push_back(block);
    raise_run_floor(allocation, count, first + count);
  } else {
    raise_run_floor(allocation, count, end);
    blocks = find_scattered_blocks(image, count, end);
    if (static_cast<int>(blocks.size()) < count) return no_space();
    // The lowest available blocks were taken: none is left below the last.
    raise_run_floor(allocation, 1, blocks.back() + 1);
  }

  block_usage& usage = usage_map(image);
  std::vector<uint8_t>& claimed = image.allocation.claimed;
  if (claimed.empty()) claimed.assign(static_cast<size_t>(image.block_count), 0);
  for (int block : blocks) {
    image.free_map[static_cast<size_t>(block)] = 0;
    usage.mark_claimed(block);
    claimed[static_cast<size_t>(block)] = 1;
  }
  image.free_block_count -= count;
  update_bitmap(image, blocks, false);
  return blocks;
}

void release_blocks(prodos_image& image, const std::vector<int>& blocks) {
  block_usage& usage = usage_map(image);
  std::vector<int> ascending;
  for (int block : blocks) {
    if (!block_in_image(image, block)) continue;
    ascending.push_back(block);
  }
  std::sort(ascending.begin(), ascending.end());
  ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());
  std::vector<uint8_t>& released = image.allocation.released;
  if (released.empty() && !ascending.empty()) released.assign(static_cast<size_t>(image.block_count), 0);
  for (int block : ascending) {
    size_t slot = static_cast<size_t>(block);
    released[slot] = 1;
    if (image.free_map[slot] == 0) ++image.free_block_count;
    image.free_map[slot] = 1;
    usage.mark_released(block);
  }
  update_bitmap(image, ascending, true);
  image.allocation.run_floor.clear();
}
