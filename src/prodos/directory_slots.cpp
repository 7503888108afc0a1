#include "prodos/directory_slots.h"

#include <cstdio>
#include <string>
#include <vector>

#include "prodos/block_allocation.h"
#include "prodos/entry_codec.h"
#include "prodos/entry_path.h"
#include "prodos/image.h"
#include "support/bytes.h"

namespace {

constexpr int largest_entries_per_block = (block_size - directory_first_slot) / entry_size;

status damaged_directory(const prodos_image& image, const file_descriptive_entry* folder) {
  std::string path = folder != nullptr ? entry_path(image, *folder) : "/" + image.volume_header.volume_name_case;
  return status::failure(status_code::damaged, "  Error : Damaged directory '" + path + "'.\n");
}

// Appends a new block to a full subdirectory and counts it in the folder's entry.
status grow_directory(prodos_image& image, file_descriptive_entry& folder, free_slot_hint& hint) {
  result<std::vector<int>> claimed = allocate_blocks(image, 1);
  if (!claimed.ok()) return claimed.take_error();
  int added = claimed.value().front();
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
  return {};
}

}  // namespace

status find_entry_slot(prodos_image& image, file_descriptive_entry* folder, entry_slot& slot) {
  int key_block = directory_key_block_of(folder);
  slot.directory_key_block = key_block;
  auto key_bytes = block_view(image, key_block);
  int entries_per_block = stored_entries_per_block(key_bytes);
  if (!block_in_image(image, key_block) || stored_entry_length(key_bytes) != entry_size || entries_per_block < 1 ||
      entries_per_block > largest_entries_per_block)
    return damaged_directory(image, folder);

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
        return {};
      }
    }
    int next = read_u16(bytes.data(), directory_next_link);
    if (next == 0) break;
    if (!block_in_image(image, next) || !hint.walked.insert(next).second) return damaged_directory(image, folder);
    hint.chain.push_back(next);
    hint.slot_number = 1;
  }

  if (folder == nullptr) return status::failure(status_code::no_space, "  Error : Volume Directory is full.\n");
  status grown = grow_directory(image, *folder, hint);
  if (!grown.ok()) return grown;
  slot.slot_block = hint.chain.back();
  slot.slot_number = 1;
  return {};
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
