// A fixed-size table of numbers that starts all zero, in fresh zero pages from
// the host that cost nothing until first written, where a std::vector would
// write every byte up front. A table with one slot per block of a 32 MB volume
// is 64 K slots, most of them never used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "host/host_memory.h"

template <typename number>
class zeroed_table {
  static_assert(std::is_arithmetic_v<number>);

 public:
  zeroed_table() = default;
  explicit zeroed_table(size_t size) : size_(size), bytes_(size * sizeof(number)) {
    // Straight from the host: calloc may take a large table from memory the
    // process already used and clear it byte by byte.
    if (bytes_ >= mapped_from) {
      void* memory = host_zero_pages(bytes_);
      if (memory == nullptr) throw std::bad_alloc();
      slots_ = static_cast<number*>(memory);
      return;
    }
    slots_ = static_cast<number*>(std::calloc(size > 0 ? size : 1, sizeof(number)));
    if (!slots_) throw std::bad_alloc();
  }
  ~zeroed_table() { release(); }
  zeroed_table(const zeroed_table&) = delete;
  zeroed_table& operator=(const zeroed_table&) = delete;
  zeroed_table(zeroed_table&& other) noexcept { take(other); }
  zeroed_table& operator=(zeroed_table&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }

  // Sets the slot when the table has one: block numbers read from an image may
  // lie anywhere.
  void set_inside(int64_t slot, number value) {
    if (slot >= 0 && static_cast<uint64_t>(slot) < size_) slots_[slot] = value;
  }

  number& operator[](size_t slot) { return slots_[slot]; }
  const number& operator[](size_t slot) const { return slots_[slot]; }
  size_t size() const { return size_; }
  number* begin() { return slots_; }
  number* end() { return slots_ + size_; }

 private:
  static constexpr size_t mapped_from = 16 * 1024;

  void release() {
    if (slots_ == nullptr) return;
    if (bytes_ >= mapped_from) {
      host_release_zero_pages(slots_, bytes_);
      slots_ = nullptr;
      return;
    }
    std::free(slots_);
    slots_ = nullptr;
  }
  void take(zeroed_table& other) {
    slots_ = other.slots_;
    size_ = other.size_;
    bytes_ = other.bytes_;
    other.slots_ = nullptr;
    other.size_ = other.bytes_ = 0;
  }

  number* slots_ = nullptr;
  size_t size_ = 0;
  size_t bytes_ = 0;
};
