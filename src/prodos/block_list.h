// The blocks an entry owns, in the order they were listed. ProDOS block
// numbers are 16-bit; up to four of them are held in the list itself, which
// covers every seedling, folder and small file, and longer lists take one
// allocation sized to them. A volume can hold hundreds of thousands of entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class block_list {
 public:
  block_list() = default;
  // Implicit, so that a list of block numbers is assigned as it is built.
  block_list(const std::vector<int>& blocks);
  block_list(const block_list& other) : block_list(other.to_vector()) {}
  block_list& operator=(const block_list& other);
  block_list(block_list&& other) noexcept;
  block_list& operator=(block_list&& other) noexcept;
  ~block_list() { release(); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const uint16_t* begin() const { return data(); }
  const uint16_t* end() const { return data() + size_; }
  int operator[](size_t i) const { return data()[i]; }
  void push_back(int block);
  void clear() { release(); }
  std::vector<int> to_vector() const { return std::vector<int>(begin(), end()); }

  friend bool operator==(const block_list& a, const std::vector<int>& b) { return a.to_vector() == b; }

 private:
  static constexpr uint32_t held_inside = 4;
  bool outside() const { return size_ > held_inside; }
  const uint16_t* data() const { return outside() ? heap_ : inside_; }
  void release();

  union {
    uint16_t inside_[held_inside] = {};
    uint16_t* heap_;
  };
  uint32_t size_ = 0;
  uint32_t capacity_ = held_inside;  // of the heap allocation once outside
};
