#include "modify/freed_blocks.h"

#include <algorithm>
#include <unordered_set>

#include "prodos/directory_layout.h"
#include "prodos/directory_slots.h"
#include "prodos/image.h"
#include "support/bytes.h"
#include "support/object_registry.h"

namespace {

constexpr int boot_blocks = 2;

void mark(std::vector<uint8_t>& kept, int block) {
  if (block >= 0 && static_cast<size_t>(block) < kept.size()) kept[static_cast<size_t>(block)] = 1;
}

// The structures of the volume itself: boot blocks, the volume directory chain
// (at most one visit per block) and the bitmap blocks.
void mark_volume_structures(const prodos_image& image, std::vector<uint8_t>& kept) {
  for (int block = 0; block < boot_blocks; ++block) mark(kept, block);
  std::vector<uint8_t> walked(kept.size(), 0);
  for (int block = volume_directory_key_block; block_in_image(image, block) && !walked[static_cast<size_t>(block)];
       block = read_u16(block_view(image, block).data(), directory_next_link)) {
    walked[static_cast<size_t>(block)] = 1;
    mark(kept, block);
  }
  int bitmap_blocks = round_up_divide(image.block_count, blocks_per_bitmap_block);
  for (int k = 0; k < bitmap_blocks; ++k) mark(kept, image.volume_header.bitmap_block + k);
}

template <typename entry_visitor>
void for_each_registered(entry_visitor visit) {
  for (int position = 1; position <= file_list_count(); ++position) visit(*file_list_get(position));
  for (int position = 1; position <= folder_list_count(); ++position) visit(*folder_list_get(position));
}

}  // namespace

std::vector<int> blocks_freed_by(const prodos_image& image,
                                 const std::vector<file_descriptive_entry*>& leaving) {
  std::vector<uint8_t> structures(static_cast<size_t>(std::max(image.block_count, 0)), 0);
  mark_volume_structures(image, structures);
  std::vector<uint8_t> staying(structures.size(), 0);
  std::unordered_set<const file_descriptive_entry*> gone(leaving.begin(), leaving.end());
  for_each_registered([&](const file_descriptive_entry& entry) {
    if (gone.count(&entry)) return;
    for (int block : entry.tab_used_block) mark(staying, block);
  });

  std::vector<int> freed;
  std::vector<uint8_t> listed(structures.size(), 0);
  for (const file_descriptive_entry* entry : leaving) {
    const std::vector<int>& blocks = entry->tab_used_block;
    bool shared = std::any_of(blocks.begin(), blocks.end(), [&](int block) {
      return block_in_image(image, block) && staying[static_cast<size_t>(block)];
    });
    if (shared) continue;
    for (int block : blocks) {
      if (!block_in_image(image, block)) continue;
      size_t slot = static_cast<size_t>(block);
      if (structures[slot] || listed[slot]) continue;
      listed[slot] = 1;
      freed.push_back(block);
    }
  }
  return freed;
}
