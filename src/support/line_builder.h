// One line of output built from pieces and fixed-width columns, the way
// printf's %*s, %*d, %0*d and %0*X would lay them out, without parsing a format
// for every line: a listing of thousands of entries spent most of its time in
// printf's format parser.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class line_builder {
 public:
  explicit line_builder(size_t capacity = 0) { line_.reserve(capacity); }

  line_builder& text(std::string_view piece) {
    line_.append(piece);
    return *this;
  }
  line_builder& text(char letter) {
    line_.push_back(letter);
    return *this;
  }
  // Spaces until the line is `width` characters long (none when it already is).
  line_builder& pad_to(size_t width) {
    if (line_.size() < width) line_.append(width - line_.size(), ' ');
    return *this;
  }
  // %*s: the piece right-aligned in `width` columns.
  line_builder& right(std::string_view piece, size_t width) {
    if (piece.size() < width) line_.append(width - piece.size(), ' ');
    line_.append(piece);
    return *this;
  }
  // %*d with `fill` ' ', %0*d with '0' (zeros go after the sign, as printf puts them).
  line_builder& number(int64_t value, size_t width = 0, char fill = ' ') {
    char digits[24];
    size_t count = 0;
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    size_t used = count + (value < 0 ? 1 : 0);
    size_t padding = used < width ? width - used : 0;
    if (fill != '0') line_.append(padding, ' ');
    if (value < 0) line_.push_back('-');
    if (fill == '0') line_.append(padding, '0');
    while (count > 0) line_.push_back(digits[--count]);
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
    if (count < digits) line_.append(digits - count, '0');
    while (count > 0) line_.push_back(reversed[--count]);
    return *this;
  }

  const std::string& str() const { return line_; }
  void print(std::FILE* stream = stdout) const { std::fwrite(line_.data(), 1, line_.size(), stream); }

 private:
  std::string line_;
};
