#include "prodos/block_cache.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Blocks are stored in slabs to spare one allocation per block.
constexpr int blocks_per_slab = 64;
constexpr int blocks_per_window = 32;
// Blocks written ahead go out in writes of up to this many bytes.
constexpr size_t largest_queued_write = 512 * 1024;

}  // namespace

block_cache::block_cache(std::unique_ptr<image_file> file, uint64_t area_offset, int block_count)
    : file_(std::move(file)), area_offset_(area_offset), block_count_(block_count) {}

block_cache::block_cache(std::vector<uint8_t> decoded)
    : decoded_(std::move(decoded)),
      area_offset_(0),
      block_count_(static_cast<int>(decoded_.size() / bytes_per_block)) {}

void block_cache::read_area(uint64_t offset, uint8_t* destination, size_t length) const {
  if (file_) {
    file_->read_at(area_offset_ + offset, destination, length);
    return;
  }
  // Callers ask only for blocks of the image.
  std::memcpy(destination, decoded_.data() + offset, length);
}

const uint8_t* block_cache::window_block(int block) const {
  bool in_window = block >= window_first_ && block < window_first_ + window_count_;
  if (!in_window) {
    if (!window_) window_ = std::make_unique_for_overwrite<uint8_t[]>(blocks_per_window * bytes_per_block);
    window_first_ = block;
    window_count_ = std::min(blocks_per_window, block_count_ - block);
    read_area(static_cast<uint64_t>(block) * bytes_per_block, window_.get(),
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
    const uint8_t* queued = queued_block(block);
    std::memcpy(cached, queued != nullptr ? queued : window_block(block), bytes_per_block);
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
    const uint8_t* newer = newer_than_file(first);
    std::memcpy(destination, newer != nullptr ? newer : window_block(first), bytes_per_block);
    return;
  }
  read_area(static_cast<uint64_t>(first) * bytes_per_block, destination, static_cast<size_t>(count) * bytes_per_block);
  for (int i = 0; i < count; ++i) {
    const uint8_t* newer = newer_than_file(first + i);
    if (newer != nullptr) std::memcpy(destination + i * bytes_per_block, newer, bytes_per_block);
  }
}

void block_cache::allow_write_ahead(std::unique_ptr<image_file> writer) {
  // A decoded disk is written back sector by sector in its own encoding.
  if (file_) writer_ = std::move(writer);
}

void block_cache::write_ahead(int first, int count, const uint8_t* source) {
  size_t bytes = static_cast<size_t>(count) * bytes_per_block;
  int queued_count = static_cast<int>(queued_.size() / bytes_per_block);
  bool follows = !queued_.empty() && first == queued_first_ + queued_count;
  if (!follows || queued_.size() + bytes > largest_queued_write) write_queued();
  if (queued_.empty()) queued_first_ = first;
  queued_.insert(queued_.end(), source, source + bytes);
  for (int i = 0; i < count; ++i) {
    uint8_t* cached = cached_.find(first + i);
    if (cached != nullptr) std::memcpy(cached, source + static_cast<size_t>(i) * bytes_per_block, bytes_per_block);
  }
  // The window may hold the file's old bytes of these blocks.
  window_count_ = 0;
}

const uint8_t* block_cache::newer_than_file(int block) const {
  const uint8_t* cached = cached_.find(block);
  return cached != nullptr ? cached : queued_block(block);
}

const uint8_t* block_cache::queued_block(int block) const {
  int queued_count = static_cast<int>(queued_.size() / bytes_per_block);
  if (block < queued_first_ || block >= queued_first_ + queued_count) return nullptr;
  return queued_.data() + static_cast<size_t>(block - queued_first_) * bytes_per_block;
}

void block_cache::write_queued() {
  if (queued_.empty()) return;
  if (!writer_->write_at(area_offset_ + static_cast<uint64_t>(queued_first_) * bytes_per_block, queued_.data(),
                         queued_.size()))
    write_failed_ = true;
  queued_.clear();
}

bool block_cache::flush_writes() {
  if (writer_) write_queued();
  return !write_failed_;
}

bool block_cache::finish_writes() {
  bool written = flush_writes();
  if (writer_ && !writer_->close()) written = false;
  writer_.reset();
  return written;
}
