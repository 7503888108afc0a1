#include "catalog_blocks.h"

#include <vector>

#include "support/test_support.h"

namespace bench {

namespace {

constexpr size_t block_bytes = 512;
constexpr int entry_length = 39;
constexpr int entries_per_block = 13;

enum storage : int { sapling = 2, tree = 3, extended = 5, folder = 0xD };

class read_set_walk {
 public:
  explicit read_set_walk(const std::vector<uint8_t>& image)
      : image_(image), block_count_(static_cast<int>(image.size() / block_bytes)),
        wanted_(static_cast<size_t>(block_count_), false) {}

  void directory(int key_block) {
    // A chain ends at a block outside the image or one seen before.
    bool header_block = true;
    for (int block = key_block; want(block); block = pointer(block, 2)) {
      for (int slot = header_block ? 1 : 0; slot < entries_per_block; ++slot)
        entry(byte_at(block, 4 + slot * entry_length));
      header_block = false;
    }
  }

  // The volume bitmap, which the listing counts free blocks in: from the block
  // the volume header names, one block per 4,096 blocks of the image.
  void bitmap() {
    if (block_count_ <= 2) return;
    int first = pointer(2, 4 + 0x23);
    for (int block = first; block < first + (block_count_ + 4095) / 4096; ++block) want(block);
  }

  std::vector<uint16_t> blocks() const {
    std::vector<uint16_t> numbers;
    for (int block = 0; block < block_count_; ++block)
      if (wanted_[static_cast<size_t>(block)]) numbers.push_back(static_cast<uint16_t>(block));
    return numbers;
  }

 private:
  void entry(const uint8_t* bytes) {
    int storage_type = bytes[0] >> 4;
    int key_block = bytes[0x11] | bytes[0x12] << 8;
    int length = bytes[0x15] | bytes[0x16] << 8 | bytes[0x17] << 16;
    if (storage_type == folder)
      directory(key_block);
    else if (storage_type == extended && want(key_block)) {
      // Two mini entries, data fork then resource fork, each with its own key block.
      for (int fork = 0; fork < 2; ++fork) {
        const uint8_t* mini = byte_at(key_block, fork * 256);
        fork_index_blocks(mini[0] & 0x0F, mini[1] | mini[2] << 8, mini[5] | mini[6] << 8 | mini[7] << 16);
      }
    } else {
      fork_index_blocks(storage_type, key_block, length);
    }
  }

  // A listing counts a fork's holes in its index blocks; a seedling has none,
  // and an empty fork's index block is not read.
  void fork_index_blocks(int storage_type, int key_block, int length) {
    int positions = static_cast<int>((static_cast<int64_t>(length) + block_bytes - 1) / block_bytes);
    if (positions == 0) return;
    if (storage_type == sapling) want(key_block);
    if (storage_type != tree || !want(key_block)) return;
    int index_blocks = (positions + 255) / 256;
    for (int j = 0; j < index_blocks && j < 256; ++j) want(pointer_in_index(key_block, j));
  }

  // Marks the block; false for one outside the image, block 0 or one marked before.
  bool want(int block) {
    if (block <= 0 || block >= block_count_ || wanted_[static_cast<size_t>(block)]) return false;
    wanted_[static_cast<size_t>(block)] = true;
    return true;
  }
  const uint8_t* byte_at(int block, int offset) const {
    return image_.data() + static_cast<size_t>(block) * block_bytes + static_cast<size_t>(offset);
  }
  int pointer(int block, int offset) const {
    const uint8_t* bytes = byte_at(block, offset);
    return bytes[0] | bytes[1] << 8;
  }
  int pointer_in_index(int block, int slot) const {
    return byte_at(block, slot)[0] | byte_at(block, 256 + slot)[0] << 8;
  }

  const std::vector<uint8_t>& image_;
  int block_count_;
  std::vector<bool> wanted_;
};

}  // namespace

std::vector<uint16_t> catalog_read_set(const std::string& image) {
  std::vector<uint8_t> bytes = test_support::read_file(image);
  read_set_walk walk(bytes);
  walk.directory(2);
  walk.bitmap();
  return walk.blocks();
}

}  // namespace bench
