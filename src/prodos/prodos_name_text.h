// A name as a directory entry stores it: at most 15 characters, kept in the
// entry itself. A volume can hold hundreds of thousands of entries, and a
// string with its own allocation would cost several times the name.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class prodos_name_text {
 public:
  static constexpr size_t longest = 15;

  prodos_name_text() = default;
  // Implicit, so that a name is assigned from any text; a longer text keeps
  // its first 15 characters (no valid ProDOS name has more).
  prodos_name_text(std::string_view text) { assign(text); }
  prodos_name_text(const char* text) { assign(text); }
  prodos_name_text(const std::string& text) { assign(text); }

  const char* c_str() const { return text_; }
  size_t size() const { return std::strlen(text_); }
  bool empty() const { return text_[0] == '\0'; }
  std::string str() const { return text_; }
  operator std::string_view() const { return {text_, size()}; }

  friend bool operator==(const prodos_name_text& a, std::string_view b) { return std::string_view(a) == b; }

  // The name folded to lower case as two numbers, first eight bytes first,
  // that order names exactly as compare_nocase does: for sorting many names
  // once each is folded.
  struct folded_key {
    uint64_t first;
    uint64_t second;
    friend auto operator<=>(const folded_key&, const folded_key&) = default;
  };
  folded_key folded() const { return {folded_big_endian(text_), folded_big_endian(text_ + 8)}; }

  // Negative, zero or positive as compare_text_nocase gives for the two texts,
  // eight letters at a time: every byte after a name's end is zero, so the
  // whole sixteen bytes compare as the texts do. Sorting a folder's names
  // compares each many times.
  friend int compare_nocase(const prodos_name_text& a, const prodos_name_text& b) {
    for (size_t at = 0; at < sizeof a.text_; at += 8) {
      uint64_t left = folded_big_endian(a.text_ + at);
      uint64_t right = folded_big_endian(b.text_ + at);
      if (left != right) return left < right ? -1 : 1;
    }
    return 0;
  }

 private:
  void assign(std::string_view text) {
    // Up to a NUL byte too: everything after the name stays zero.
    size_t length = strnlen(text.data(), std::min(text.size(), longest));
    std::memcpy(text_, text.data(), length);
    std::fill(text_ + length, text_ + sizeof text_, '\0');
  }
  // Eight bytes with 'A'..'Z' folded to lower case, the first byte highest,
  // so that comparing the numbers compares the bytes in order.
  static uint64_t folded_big_endian(const char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    constexpr uint64_t ones = 0x0101010101010101;
    uint64_t low_seven = word & (0x7F * ones);
    uint64_t from_a = low_seven + (0x80 - 'A') * ones;      // top bit set where the byte is 'A' or above
    uint64_t past_z = low_seven + (0x80 - 'Z' - 1) * ones;  // top bit set where it is above 'Z'
    uint64_t capitals = from_a & ~past_z & ~word & (0x80 * ones);
    word |= capitals >> 2;  // 0x20 on each capital
    if constexpr (std::endian::native == std::endian::little) word = byte_swapped(word);
    return word;
  }
  static uint64_t byte_swapped(uint64_t word) {
    uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped = (swapped << 8) | ((word >> (8 * i)) & 0xFF);
    return swapped;
  }
  char text_[longest + 1] = {};
};
