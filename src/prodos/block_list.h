// The blocks an entry owns, in the order they were listed, in 8 bytes: ProDOS
// block numbers are 16-bit, and up to three of them are held in the list
// itself, which covers every seedling, most folders and small files; a longer
// list takes one allocation sized to it. A volume can hold hundreds of
// thousands of entries.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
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

  size_t size() const { return outside() ? heap_header()[0] : words_[0] >> 1; }
  bool empty() const { return size() == 0; }
  const uint16_t* begin() const { return outside() ? heap_blocks() : words_ + 1; }
  const uint16_t* end() const { return begin() + size(); }
  int operator[](size_t i) const { return begin()[i]; }
  void push_back(int block);
  void clear() { release(); }
  std::vector<int> to_vector() const { return std::vector<int>(begin(), end()); }

  friend bool operator==(const block_list& a, const std::vector<int>& b) { return a.to_vector() == b; }

 private:
  // Inside: words_[0] is 2 n + 1 and words_[1..n] the blocks. Outside: the
  // eight bytes hold the address of an allocation whose first two 32-bit
  // words are the size and the capacity, followed by the blocks; an address
  // is even, so the low bit of words_[0] tells the two apart (little-endian
  // hosts only, which every supported host is).
  static_assert(std::endian::native == std::endian::little);
  static constexpr size_t held_inside = 3;

  bool outside() const { return (words_[0] & 1) == 0; }
  uint32_t* heap_header() const;
  uint16_t* heap_blocks() const { return reinterpret_cast<uint16_t*>(heap_header() + 2); }
  void release();

  // Not aligned for an address (read and written with memcpy): an entry that
  // holds the list needs no padding for it.
  uint16_t words_[4] = {1, 0, 0, 0};
};
