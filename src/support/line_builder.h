// One line of output built from pieces and fixed-width columns, the way
// printf's %*s, %*d, %0*d and %0*X would lay them out, without parsing a format
// for every line: a listing of thousands of entries spent most of its time in
// printf's format parser. The characters go into a buffer inside the builder
// (onto the heap only for a line longer than it), and one builder can be
// cleared and used for the next line, so that a line costs no allocation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class line_builder {
 public:
  explicit line_builder(size_t capacity = 0) {
    if (capacity > capacity_) grow(capacity);
  }
  // Not copied: the builder points into itself.
  line_builder(const line_builder&) = delete;
  line_builder& operator=(const line_builder&) = delete;

  line_builder& text(std::string_view piece) {
    std::memcpy(room(piece.size()), piece.data(), piece.size());
    size_ += piece.size();
    return *this;
  }
  line_builder& text(char letter) {
    *room(1) = letter;
    ++size_;
    return *this;
  }
  line_builder& spaces(size_t count) {
    std::memset(room(count), ' ', count);
    size_ += count;
    return *this;
  }
  // Spaces until the line is `width` characters long (none when it already is).
  line_builder& pad_to(size_t width) { return size_ < width ? spaces(width - size_) : *this; }
  // %*s: the piece right-aligned in `width` columns.
  line_builder& right(std::string_view piece, size_t width) {
    if (piece.size() < width) spaces(width - piece.size());
    return text(piece);
  }
  // %*d with `fill` ' ', %0*d with '0' (zeros go after the sign, as printf puts them).
  line_builder& number(int64_t value, size_t width = 0, char fill = ' ') {
    char digits[24];
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    size_t count = magnitude <= UINT32_MAX ? reversed_digits(static_cast<uint32_t>(magnitude), digits)
                                          : reversed_digits(magnitude, digits);
    bool negative = value < 0;
    size_t used = count + (negative ? 1 : 0);
    size_t padding = used < width ? width - used : 0;
    char* out = room(padding + used);
    size_ += padding + used;
    if (fill != '0') out = filled(out, ' ', padding);
    if (negative) *out++ = '-';
    if (fill == '0') out = filled(out, '0', padding);
    while (count > 0) *out++ = digits[--count];
    return *this;
  }
  // %0*X: upper-case hexadecimal, at least `digits` digits.
  line_builder& hex(uint32_t value, size_t digits) {
    static constexpr char hex_digits[] = "0123456789ABCDEF";
    char reversed[8];
    size_t count = 0;
    do {
      reversed[count++] = hex_digits[value & 15];
      value >>= 4;
    } while (value != 0);
    size_t padding = count < digits ? digits - count : 0;
    char* out = filled(room(padding + count), '0', padding);
    size_ += padding + count;
    while (count > 0) *out++ = reversed[--count];
    return *this;
  }

  // Empties the line, keeping the room it had.
  void clear() { size_ = 0; }
  std::string_view view() const { return {data_, size_}; }
  std::string str() const { return std::string(view()); }
  void print(std::FILE* stream = stdout) const { std::fwrite(data_, 1, size_, stream); }

 private:
  // Where the next `count` characters go; the caller adds them to size_.
  char* room(size_t count) {
    if (capacity_ - size_ < count) grow(size_ + count);
    return data_ + size_;
  }
  // The decimal digits of `magnitude`, last first; how many. Numbers that fit
  // in 32 bits (all that a volume holds) divide faster.
  template <typename unsigned_number>
  static size_t reversed_digits(unsigned_number magnitude, char* digits) {
    size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    return count;
  }
  static char* filled(char* out, char letter, size_t count) {
    std::memset(out, letter, count);
    return out + count;
  }
  void grow(size_t needed) {
    size_t capacity = std::max(needed, 2 * capacity_);
    auto larger = std::make_unique_for_overwrite<char[]>(capacity);
    std::memcpy(larger.get(), data_, size_);
    heap_ = std::move(larger);
    data_ = heap_.get();
    capacity_ = capacity;
  }

  char inline_[256];
  char* data_ = inline_;
  size_t size_ = 0;
  size_t capacity_ = sizeof inline_;
  std::unique_ptr<char[]> heap_;
};
