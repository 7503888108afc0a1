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
    fill_room(count, ' ');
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
  // The digits are written from the right end of the field straight into place.
  line_builder& number(int64_t value, size_t width = 0, char fill = ' ') {
    bool negative = value < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    size_t used = digit_count(magnitude) + (negative ? 1 : 0);
    size_t total = used < width ? width : used;
    char* start = fill_room(total, fill == '0' ? '0' : ' ');
    size_ += total;
    char* at = magnitude <= UINT32_MAX  // all that a volume holds: divides faster
                   ? digits_before(start + total, static_cast<uint32_t>(magnitude))
                   : digits_before(start + total, magnitude);
    if (negative) *(fill == '0' ? start : at - 1) = '-';
    return *this;
  }
  // %0*X: upper-case hexadecimal, at least `digits` digits.
  line_builder& hex(uint32_t value, size_t digits) {
    static constexpr char hex_digits[] = "0123456789ABCDEF";
    size_t count = 1;
    for (uint32_t rest = value; rest >= 16; rest >>= 4) ++count;
    size_t total = count < digits ? digits : count;
    char* at = fill_room(total, '0') + total;
    size_ += total;
    do {
      *--at = hex_digits[value & 15];
      value >>= 4;
    } while (value != 0);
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
  static size_t digit_count(uint64_t magnitude) {
    size_t count = 1;
    for (; magnitude >= 10; magnitude /= 10) ++count;
    return count;
  }
  // Writes the decimal digits of `magnitude` so that they end at `end`; where they start.
  template <typename unsigned_number>
  static char* digits_before(char* end, unsigned_number magnitude) {
    do {
      *--end = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    return end;
  }
  // Room for `count` more characters, filled with `letter`; where it starts.
  // Short fields (most columns) take one fixed-size copy, which may run past
  // the field into room that the next characters overwrite.
  char* fill_room(size_t count, char letter) {
    static constexpr char spaces_run[] = "                                ";
    static constexpr char zeros_run[] = "00000000000000000000000000000000";
    constexpr size_t run = sizeof spaces_run - 1;
    char* out = room(count < run ? run : count);
    if (count <= run && (letter == ' ' || letter == '0'))
      std::memcpy(out, letter == ' ' ? spaces_run : zeros_run, run);
    else
      std::memset(out, letter, count);
    return out;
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
