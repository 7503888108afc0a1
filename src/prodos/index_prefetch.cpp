#include "prodos/index_prefetch.h"

#include <vector>

#include "prodos/block_maps.h"
#include "prodos/entry_codec.h"
#include "prodos/image.h"

namespace {

bool has_index_blocks(int storage_type, int length) {
  return (storage_type == storage_sapling || storage_type == storage_tree) && length > 0;
}

// Collects the block numbers of one level and reads them.
struct level_reader {
  const prodos_image& image;
  std::vector<int> wanted;

  void want(int block) {
    if (block != 0 && block_in_image(image, block)) wanted.push_back(block);
  }
  // The index blocks a tree's master block names for `length` bytes.
  void want_tree_index_blocks(int master_block, int length) {
    const uint8_t* master = image.blocks->prefetched(master_block);
    if (master == nullptr) return;
    // The master block itself is one of the tree's index blocks.
    int index_count = fork_index_count(storage_tree, length) - 1;
    for (int j = 0; j < index_count; ++j) want(index_pointer(master, j));
  }
  void read() {
    image.blocks->prefetch(std::move(wanted));
    wanted.clear();
  }
  // The two forks of an extended file, when its key block is held.
  template <typename Visit>
  void for_each_fork(int key_block, Visit visit) {
    const uint8_t* key = image.blocks->prefetched(key_block);
    if (key == nullptr) return;
    std::span<const uint8_t, block_size> bytes(key, block_size);
    visit(read_mini_entry(bytes, data_fork_mini_entry));
    visit(read_mini_entry(bytes, resource_fork_mini_entry));
  }
};

}  // namespace

void prefetch_index_blocks(const prodos_image& image, std::span<file_descriptive_entry* const> entries) {
  level_reader level{image, {}};
  // Directories' key blocks, index and master blocks, extended key blocks.
  for (const file_descriptive_entry* entry : entries) {
    bool keyed = entry->storage_type == storage_subdirectory || entry->storage_type == storage_extended ||
                 has_index_blocks(entry->storage_type, entry->eof_location);
    if (keyed) level.want(entry->key_pointer_block);
  }
  level.read();
  // Trees' index blocks; the forks' index and master blocks.
  for (const file_descriptive_entry* entry : entries) {
    if (entry->storage_type == storage_tree && entry->eof_location > 0)
      level.want_tree_index_blocks(entry->key_pointer_block, entry->eof_location);
    if (entry->storage_type == storage_extended)
      level.for_each_fork(entry->key_pointer_block, [&level](const mini_entry& fork) {
        if (has_index_blocks(fork.storage_type, fork.eof)) level.want(fork.key_block);
      });
  }
  level.read();
  // The forks' trees' index blocks.
  for (const file_descriptive_entry* entry : entries) {
    if (entry->storage_type != storage_extended) continue;
    level.for_each_fork(entry->key_pointer_block, [&level](const mini_entry& fork) {
      if (fork.storage_type == storage_tree && fork.eof > 0) level.want_tree_index_blocks(fork.key_block, fork.eof);
    });
  }
  level.read();
}
