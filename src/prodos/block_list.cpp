#include "prodos/block_list.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

uint32_t* allocate_heap_list(uint32_t capacity) {
  // Two 32-bit words of size and capacity, then the 16-bit blocks.
  return new uint32_t[2 + (capacity + 1) / 2];
}

}  // namespace

block_list::block_list(const std::vector<int>& blocks) {
  if (blocks.size() <= held_inside) {
    for (int block : blocks) push_back(block);
    return;
  }
  // Sized once: the list is complete.
  uint32_t* header = allocate_heap_list(static_cast<uint32_t>(blocks.size()));
  header[0] = header[1] = static_cast<uint32_t>(blocks.size());
  std::memcpy(words_, &header, sizeof header);
  std::transform(blocks.begin(), blocks.end(), heap_blocks(), [](int block) { return static_cast<uint16_t>(block); });
}

block_list& block_list::operator=(const block_list& other) {
  if (this != &other) *this = block_list(other);
  return *this;
}

block_list::block_list(block_list&& other) noexcept {
  std::copy_n(other.words_, 4, words_);
  other.words_[0] = 1;  // the allocation, if any, is this list's now
}

block_list& block_list::operator=(block_list&& other) noexcept {
  if (this != &other) {
    release();
    std::copy_n(other.words_, 4, words_);
    other.words_[0] = 1;
  }
  return *this;
}

uint32_t* block_list::heap_header() const {
  uint32_t* header;
  std::memcpy(&header, words_, sizeof header);
  return header;
}

void block_list::push_back(int block) {
  uint16_t number = static_cast<uint16_t>(block);
  if (!outside()) {
    size_t count = words_[0] >> 1;
    if (count < held_inside) {
      words_[1 + count] = number;
      words_[0] = static_cast<uint16_t>(2 * (count + 1) + 1);
      return;
    }
    // Moves out, with room to grow.
    uint32_t* header = allocate_heap_list(16);
    header[0] = static_cast<uint32_t>(count);
    header[1] = 16;
    std::copy_n(words_ + 1, count, reinterpret_cast<uint16_t*>(header + 2));
    std::memcpy(words_, &header, sizeof header);
  }
  uint32_t* header = heap_header();
  if (header[0] == header[1]) {
    uint32_t* grown = allocate_heap_list(2 * header[1]);
    grown[0] = header[0];
    grown[1] = 2 * header[1];
    std::copy_n(reinterpret_cast<uint16_t*>(header + 2), header[0], reinterpret_cast<uint16_t*>(grown + 2));
    delete[] header;
    header = grown;
    std::memcpy(words_, &header, sizeof header);
  }
  reinterpret_cast<uint16_t*>(header + 2)[header[0]++] = number;
}

void block_list::release() {
  if (outside()) delete[] heap_header();
  words_[0] = 1;
}
