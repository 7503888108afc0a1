#include "prodos/block_cache.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Blocks are stored in slabs to spare one allocation per block.
constexpr int blocks_per_slab = 64;
constexpr int blocks_per_window = 32;

}  // namespace

block_cache::block_cache(std::unique_ptr<image_file> file, uint64_t area_offset, int block_count)
    : file_(std::move(file)), area_offset_(area_offset), block_count_(block_count) {}

const uint8_t* block_cache::window_block(int block) const {
  bool in_window = block >= window_first_ && block < window_first_ + window_count_;
  if (!in_window) {
    if (!window_) window_ = std::make_unique_for_overwrite<uint8_t[]>(blocks_per_window * bytes_per_block);
    window_first_ = block;
    window_count_ = std::min(blocks_per_window, block_count_ - block);
    file_->read_at(area_offset_ + static_cast<uint64_t>(block) * bytes_per_block, window_.get(),
                   static_cast<size_t>(window_count_) * bytes_per_block);
  }
  return window_.get() + static_cast<size_t>(block - window_first_) * bytes_per_block;
}

uint8_t* block_cache::new_slot() {
  if (slab_slots_left_ == 0) {
    slabs_.push_back(std::make_unique_for_overwrite<uint8_t[]>(blocks_per_slab * bytes_per_block));
    slab_slots_left_ = blocks_per_slab;
  }
  uint8_t* slot = slabs_.back().get() + (blocks_per_slab - slab_slots_left_) * bytes_per_block;
  --slab_slots_left_;
  return slot;
}

const uint8_t* block_cache::block(int block) {
  uint8_t*& cached = cached_.slot(block);
  if (cached == nullptr) {
    cached = new_slot();
    std::memcpy(cached, window_block(block), bytes_per_block);
  }
  return cached;
}

uint8_t* block_cache::block_for_overwrite(int block) {
  uint8_t*& cached = cached_.slot(block);
  if (cached == nullptr) cached = new_slot();
  return cached;
}

void block_cache::read_run(int first, int count, uint8_t* destination) const {
  if (count == 1) {  // an index block read once while loading: its neighbours are likely next
    const uint8_t* cached = cached_.find(first);
    std::memcpy(destination, cached != nullptr ? cached : window_block(first), bytes_per_block);
    return;
  }
  file_->read_at(area_offset_ + static_cast<uint64_t>(first) * bytes_per_block, destination,
                 static_cast<size_t>(count) * bytes_per_block);
  for (int i = 0; i < count; ++i) {
    const uint8_t* cached = cached_.find(first + i);
    if (cached != nullptr) std::memcpy(destination + i * bytes_per_block, cached, bytes_per_block);
  }
}

void block_cache::note_written(int first, int count, const uint8_t* source) {
  for (int i = 0; i < count; ++i) {
    uint8_t* cached = cached_.find(first + i);
    if (cached != nullptr) std::memcpy(cached, source + static_cast<size_t>(i) * bytes_per_block, bytes_per_block);
  }
  window_count_ = 0;
}
