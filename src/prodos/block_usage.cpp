#include "prodos/block_usage.h"

#include <algorithm>

#include "prodos/block_allocation.h"
#include "prodos/directory_slots.h"
#include "prodos/entry_codec.h"
#include "prodos/image.h"
#include "support/bytes.h"

namespace {

constexpr int boot_block_count = 2;

}  // namespace

block_usage::block_usage(int block_count, owners kept_owners) : uses_(static_cast<size_t>(std::max(block_count, 0))) {
  if (kept_owners == owners::kept) owner_handles_.assign(uses_.size(), entry_no_handle);
}

void block_usage::set_use(int block, block_use use) {
  if (!inside(block)) return;
  uses_[static_cast<size_t>(block)] = static_cast<uint8_t>(use);
  if (!owner_handles_.empty()) owner_handles_[static_cast<size_t>(block)] = entry_no_handle;
}

void block_usage::mark_reached(int block) {
  if (block != 0 && inside(block) && uses_[static_cast<size_t>(block)] == free_slot)
    uses_[static_cast<size_t>(block)] = static_cast<uint8_t>(block_use::reached);
}

void apply_block_usage_rules(const prodos_image& image, block_usage& usage) {
  for (int block = 0; block < boot_block_count; ++block) usage.set_use(block, block_use::boot);
  for (int block = volume_directory_key_block; block <= last_fixed_volume_directory_block; ++block)
    usage.set_use(block, block_use::volume_directory);

  int bitmap_first = image.volume_header.bitmap_block;
  int bitmap_count = volume_bitmap_block_count(image);
  int bitmap_covering_image = round_up_divide(image.block_count, blocks_per_bitmap_block);
  for (int k = 0; k < bitmap_count; ++k) {
    int block = bitmap_first + k;
    if (block_in_image(image, block) || k < bitmap_covering_image)
      usage.claim_slot(block, block_use::bitmap, entry_no_handle);
  }

  for (int position = 1; position <= image.folder_list.count(); ++position) {
    const file_descriptive_entry& folder = *image.folder_list.get(position);
    uint32_t owner = usage.keeps_owners() ? entry_handle_of(&folder) : entry_no_handle;
    for (int block : folder.tab_used_block) usage.claim(block, block_use::folder, owner);
  }
  for (int position = 1; position <= image.file_list.count(); ++position) {
    const file_descriptive_entry& file = *image.file_list.get(position);
    uint32_t owner = usage.keeps_owners() ? entry_handle_of(&file) : entry_no_handle;
    for (int block : file.tab_used_block) usage.claim(block, block_use::file, owner);
  }

  // The chain as ProDOS follows it: a next link of 0 ends it (block 0 is the
  // boot loader, whose bytes 2-3 are code), and so does a link that leaves
  // the image; a chain that loops is walked no more than block_count steps.
  int next = volume_directory_key_block;
  for (int steps = 0; next != 0 && block_in_image(image, next) && steps < image.block_count; ++steps) {
    usage.mark_reached(next);
    next = read_u16(block_view(image, next).data(), directory_next_link);
  }
  for (int position = 1; position <= image.folder_list.count(); ++position)
    usage.mark_reached(image.folder_list.get(position)->key_pointer_block);
  for (int position = 1; position <= image.file_list.count(); ++position)
    usage.mark_reached(image.file_list.get(position)->key_pointer_block);
  usage.built_ = true;
}

block_usage& start_marked_block_usage(prodos_image& image) {
  image.usage = block_usage(image.block_count, block_usage::owners::dropped);
  return image.usage;
}

block_usage& volume_block_usage(prodos_image& image) {
  block_usage& usage = image.usage;
  if (usage.built()) return usage;
  // A marked load's scan has claimed the entries' blocks in the map already.
  bool started = usage.block_count() == static_cast<size_t>(std::max(image.block_count, 0));
  if (!started) usage = block_usage(image.block_count, block_usage::owners::dropped);
  apply_block_usage_rules(image, usage);
  return usage;
}

const block_usage& volume_block_owners(prodos_image& image) {
  std::vector<int> claimed;
  for (int block = 0; image.usage.built() && block < static_cast<int>(image.usage.block_count()); ++block)
    if (image.usage.use_of(block) == block_use::claimed) claimed.push_back(block);
  block_usage usage(image.block_count, block_usage::owners::kept);
  apply_block_usage_rules(image, usage);
  for (int block : claimed)
    if (!usage.used(block)) usage.mark_claimed(block);
  image.usage = std::move(usage);
  return image.usage;
}
