#include "prodos/block_list.h"

#include <algorithm>
#include <new>
#include <utility>

block_list::block_list(const std::vector<int>& blocks) {
  for (int block : blocks) push_back(block);
}

block_list& block_list::operator=(const block_list& other) {
  if (this != &other) *this = block_list(other);
  return *this;
}

block_list::block_list(block_list&& other) noexcept : size_(other.size_), capacity_(other.capacity_) {
  if (other.outside()) heap_ = other.heap_;
  else std::copy_n(other.inside_, held_inside, inside_);
  other.size_ = 0;
  other.capacity_ = held_inside;
}

block_list& block_list::operator=(block_list&& other) noexcept {
  if (this != &other) {
    release();
    new (this) block_list(std::move(other));
  }
  return *this;
}

void block_list::push_back(int block) {
  uint16_t number = static_cast<uint16_t>(block);
  if (size_ < held_inside) {
    inside_[size_++] = number;
    return;
  }
  if (size_ == held_inside || size_ == capacity_) {
    uint32_t grown = std::max<uint32_t>(2 * size_, 16);
    uint16_t* bigger = new uint16_t[grown];
    std::copy_n(data(), size_, bigger);
    if (outside()) delete[] heap_;
    heap_ = bigger;
    capacity_ = grown;
  }
  heap_[size_++] = number;
}

void block_list::release() {
  if (outside()) delete[] heap_;
  size_ = 0;
  capacity_ = held_inside;
}
