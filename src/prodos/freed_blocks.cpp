#include "prodos/freed_blocks.h"

#include <algorithm>

#include "prodos/block_allocation.h"
#include "prodos/image.h"
#include "support/bytes.h"

namespace {

template <typename entry_visitor>
void for_each_entry(const prodos_image& image, entry_visitor visit) {
  for (int position = 1; position <= image.file_list.count(); ++position) visit(*image.file_list.get(position));
  for (int position = 1; position <= image.folder_list.count(); ++position) visit(*image.folder_list.get(position));
}

}  // namespace

std::vector<int> blocks_freed_by(const prodos_image& image, const std::vector<file_descriptive_entry*>& leaving) {
  size_t block_count = static_cast<size_t>(std::max(image.block_count, 0));
  zeroed_table<uint8_t> structures(block_count);
  mark_volume_structures(image, structures);
  zeroed_table<uint8_t> staying(block_count);
  // Sorted addresses, not a hash set: a folder tree can hold hundreds of
  // thousands of entries, and a set node costs several times an address.
  std::vector<const file_descriptive_entry*> gone(leaving.begin(), leaving.end());
  std::sort(gone.begin(), gone.end());
  for_each_entry(image, [&](const file_descriptive_entry& entry) {
    if (std::binary_search(gone.begin(), gone.end(), &entry)) return;
    for (int block : entry.tab_used_block) staying.set_inside(block, 1);
  });

  std::vector<int> freed;
  zeroed_table<uint8_t> listed(block_count);
  for (const file_descriptive_entry* entry : leaving) {
    const block_list& blocks = entry->tab_used_block;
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
