#include "prodos/directory_slots.h"

#include <cstdio>
#include <string>
#include <vector>

#include "prodos/block_allocation.h"
#include "prodos/entry_codec.h"
#include "prodos/entry_path.h"
#include "prodos/image.h"
#include "support/bytes.h"
#include "support/error_report.h"

namespace {

constexpr int largest_entries_per_block = (block_size - directory_first_slot) / entry_size;

int report_damaged(const prodos_image& image, const file_descriptive_entry* folder) {
  std::string path = folder != nullptr ? entry_path(image, *folder) : "/" + image.volume_header.volume_name_case;
  report_error("  Error : Damaged directory '%s'.\n", path.c_str());
  return 1;
}

// Appends a new block to a full subdirectory and counts it in the folder's entry.
int grow_directory(prodos_image& image, file_descriptive_entry& folder, free_slot_hint& hint) {
  std::vector<int> claimed = allocate_blocks(image, 1);
  if (claimed.empty()) return 1;
  int added = claimed.front();
  int last = hint.chain.back();

  block_bytes last_bytes = read_block(image, last);
  write_u16(last_bytes.data(), directory_next_link, static_cast<uint32_t>(added));
  write_block(image, last, last_bytes.data());

  block_bytes fresh{};
  write_u16(fresh.data(), directory_previous_link, static_cast<uint32_t>(last));
  write_block(image, added, fresh.data());

  if (block_in_image(image, folder.block_location) && folder.entry_offset + entry_size <= block_size) {
    block_bytes parent = read_block(image, folder.block_location);
    auto bytes = entry_bytes_at(parent, folder.entry_offset);
    stored_entry entry = decode_stored_entry(bytes);
    entry.blocks_used = static_cast<uint16_t>(entry.blocks_used + 1);
    entry.eof_location = (entry.eof_location + block_size) & 0xFFFFFF;
    encode_stored_entry(entry, bytes);
    write_block(image, folder.block_location, parent.data());
  }
  folder.blocks_used += 1;
  folder.eof_location += block_size;
  folder.tab_used_block.push_back(added);

  hint.chain.push_back(added);
  hint.walked.insert(added);
  hint.slot_number = 1;
  return 0;
}

}  // namespace

int find_entry_slot(prodos_image& image, file_descriptive_entry* folder, entry_slot& slot) {
  int key_block = directory_key_block_of(folder);
  slot.directory_key_block = key_block;
  auto key_bytes = block_view(image, key_block);
  int entries_per_block = stored_entries_per_block(key_bytes);
  if (!block_in_image(image, key_block) || stored_entry_length(key_bytes) != entry_size || entries_per_block < 1 ||
      entries_per_block > largest_entries_per_block)
    return report_damaged(image, folder);

  free_slot_hint& hint = image.allocation.free_slots[key_block];
  if (hint.chain.empty()) {
    hint.chain.push_back(key_block);
    hint.walked.insert(key_block);
    hint.slot_number = 2;  // slot 1 of the key block is the header
  }
  for (;;) {
    int block = hint.chain.back();
    auto bytes = block_view(image, block);
    for (; hint.slot_number <= entries_per_block; ++hint.slot_number) {
      if (is_free_entry_slot(entry_bytes_at(bytes, static_cast<size_t>(entry_offset_of(hint.slot_number))))) {
        slot.slot_block = block;
        slot.slot_number = hint.slot_number;
        return 0;
      }
    }
    int next = read_u16(bytes.data(), directory_next_link);
    if (next == 0) break;
    if (!block_in_image(image, next) || !hint.walked.insert(next).second) return report_damaged(image, folder);
    hint.chain.push_back(next);
    hint.slot_number = 1;
  }

  if (folder == nullptr) {
    report_error("  Error : Volume Directory is full.\n");
    return 1;
  }
  if (grow_directory(image, *folder, hint) != 0) return 1;
  slot.slot_block = hint.chain.back();
  slot.slot_number = 1;
  return 0;
}

void write_entry_in_slot(prodos_image& image, const entry_slot& slot, const stored_entry& entry) {
  block_bytes bytes = read_block(image, slot.slot_block);
  encode_stored_entry(entry, entry_bytes_at(bytes, static_cast<size_t>(entry_offset_of(slot.slot_number))));
  write_block(image, slot.slot_block, bytes.data());
}

void forget_free_slot(prodos_image& image, int directory_key_block) {
  image.allocation.free_slots.erase(directory_key_block);
}

void add_to_file_count(prodos_image& image, int directory_key_block, int delta) {
  block_bytes key = read_block(image, directory_key_block);
  store_file_count(key, stored_file_count(key) + delta);
  write_block(image, directory_key_block, key.data());
}
