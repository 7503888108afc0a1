// Where the block cache keeps each cached block: block number -> address of
// its 512 bytes. Open addressing with linear probing, grown at half full, so
// its size follows the blocks cached, not the size of the volume.
#pragma once

#include <cstdint>
#include <vector>

class block_slot_index {
 public:
  block_slot_index() : entries_(initial_capacity) {}

  // The block's address, nullptr when it is not cached.
  uint8_t* find(int block) const {
    for (size_t at = home(block);; at = (at + 1) & mask()) {
      const entry& e = entries_[at];
      if (e.bytes == nullptr || e.block == block) return e.block == block ? e.bytes : nullptr;
    }
  }

  // The block's address slot, nullptr in it when the block was not cached; the
  // caller stores the address there before the next call.
  uint8_t*& slot(int block) {
    if (2 * (used_ + 1) > entries_.size()) grow();
    size_t at = home(block);
    while (entries_[at].bytes != nullptr && entries_[at].block != block) at = (at + 1) & mask();
    entry& e = entries_[at];
    if (e.bytes == nullptr) {
      e.block = block;
      ++used_;
    }
    return e.bytes;
  }

 private:
  static constexpr size_t initial_capacity = 256;
  struct entry {
    int block = -1;
    uint8_t* bytes = nullptr;
  };

  size_t mask() const { return entries_.size() - 1; }
  size_t home(int block) const {
    return static_cast<size_t>((static_cast<uint32_t>(block) * 0x9E3779B1u) >> 8) & mask();
  }
  void grow() {
    std::vector<entry> old(entries_.size() * 2);
    old.swap(entries_);
    used_ = 0;
    for (const entry& e : old)
      if (e.bytes != nullptr) slot(e.block) = e.bytes;
  }

  std::vector<entry> entries_;
  size_t used_ = 0;
};
