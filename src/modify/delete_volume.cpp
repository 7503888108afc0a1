// DELETEVOLUME: an empty volume with the same name, creation date, access and
// size. Only the boot blocks, the volume directory and the bitmap stay used;
// every other block is freed and zeroed.
#include <algorithm>
#include <vector>

#include "modify/delete.h"
#include "modify/write_back.h"
#include "prodos/directory_slots.h"
#include "prodos/entry_codec.h"
#include "prodos/image.h"
#include "prodos/name_rules.h"
#include "support/bytes.h"

namespace {

// The emptied volume as CREATEVOLUME would lay out a file of this size: its
// header counts the blocks the file holds, and the bitmap covers just those.
// A header that counted more (or fewer) blocks than the file holds would have
// ProDOS read bitmap blocks that this command frees.
struct volume_layout {
  int total_blocks;
  int bitmap_first;
  int bitmap_count;
  bool is_bitmap(int block) const { return block >= bitmap_first && block < bitmap_first + bitmap_count; }
};

// Blocks 2 to 5 lose their entries and keep their links, except that the chain
// ends at the last block of it that is rewritten: a link on into a block that
// is about to be freed, or back into the chain, would leave the directory
// pointing at whatever is written there next.
void empty_volume_directory(prodos_image& image, const volume_layout& layout, prodos_date_time now) {
  std::vector<int> chain{volume_directory_key_block};
  for (;;) {
    int next = read_u16(block_view(image, chain.back()).data(), directory_next_link);
    bool rewritten = next > volume_directory_key_block && next <= last_fixed_volume_directory_block &&
                     block_in_image(image, next) && !layout.is_bitmap(next);
    if (!rewritten || std::find(chain.begin(), chain.end(), next) != chain.end()) break;
    chain.push_back(next);
  }
  for (int block = volume_directory_key_block; block <= last_fixed_volume_directory_block; ++block) {
    if (!block_in_image(image, block) || layout.is_bitmap(block)) continue;
    block_bytes bytes = read_block(image, block);
    size_t kept = directory_next_link + 2;
    if (block == volume_directory_key_block) {
      kept = first_entry_offset;  // the links and the header
      stored_volume_header header = decode_stored_volume_header(bytes);
      header.volume_modification = now;
      header.file_count = 0;
      header.total_blocks = static_cast<uint16_t>(layout.total_blocks);
      encode_stored_volume_header(header, bytes);
    }
    std::fill(bytes.begin() + static_cast<long>(kept), bytes.end(), 0);
    if (block == chain.back()) write_u16(bytes.data(), directory_next_link, 0);
    write_block(image, block, bytes.data());
  }
}

bool stays_used(int block, const volume_layout& layout) {
  return block <= last_fixed_volume_directory_block || layout.is_bitmap(block);
}

void rewrite_bitmap(prodos_image& image, const volume_layout& layout) {
  for (int k = 0; k < layout.bitmap_count; ++k) {
    block_bytes bits{};
    for (int i = 0; i < blocks_per_bitmap_block; ++i) {
      int block = k * blocks_per_bitmap_block + i;
      if (block < image.block_count && image.free_map[static_cast<size_t>(block)])
        bits[static_cast<size_t>(i / 8)] |= static_cast<uint8_t>(0x80 >> (i % 8));
    }
    write_block(image, layout.bitmap_first + k, bits.data());
  }
}

// Only blocks that hold something are written: emptying a large volume that
// holds little costs what it holds.
void zero_free_blocks(prodos_image& image) {
  static constexpr block_bytes zeros{};
  for (int block = 0; block < image.block_count; ++block) {
    if (!image.free_map[static_cast<size_t>(block)]) continue;
    auto bytes = block_view(image, block);
    if (std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; }))
      write_block(image, block, zeros.data());
  }
}

}  // namespace

void delete_volume(prodos_image& image) {
  prodos_date_time now = current_prodos_date_time();
  image.root_files.clear();
  image.root_folders.clear();
  image.folder_list.release();
  image.file_list.release();

  volume_layout layout{std::min(image.block_count, largest_total_blocks), image.volume_header.bitmap_block,
                       round_up_divide(image.block_count, blocks_per_bitmap_block)};
  image.free_block_count = 0;
  for (int block = 0; block < image.block_count; ++block) {
    bool free = !stays_used(block, layout);
    image.free_map[static_cast<size_t>(block)] = free ? 1 : 0;
    image.free_block_count += free ? 1 : 0;
  }
  empty_volume_directory(image, layout, now);
  rewrite_bitmap(image, layout);
  zero_free_blocks(image);
  image.volume_header.file_count = 0;
  image.volume_header.total_blocks = layout.total_blocks;
  write_back(image);
}
