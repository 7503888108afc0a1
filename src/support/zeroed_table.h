// A fixed-size table of numbers that starts all zero, taken from calloc: the
// host hands out a large request as fresh zero pages that cost nothing until
// first written, where a std::vector would write every byte up front. A table
// with one slot per block of a 32 MB volume is 64 K slots, most never used.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

template <typename number>
class zeroed_table {
  static_assert(std::is_arithmetic_v<number>);

 public:
  zeroed_table() = default;
  explicit zeroed_table(size_t size)
      : slots_(static_cast<number*>(std::calloc(size > 0 ? size : 1, sizeof(number)))), size_(size) {
    if (!slots_) throw std::bad_alloc();
  }

  number& operator[](size_t slot) { return slots_.get()[slot]; }
  const number& operator[](size_t slot) const { return slots_.get()[slot]; }
  size_t size() const { return size_; }

 private:
  struct free_deleter {
    void operator()(number* memory) const { std::free(memory); }
  };
  std::unique_ptr<number[], free_deleter> slots_;
  size_t size_ = 0;
};
