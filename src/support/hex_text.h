// Reading hexadecimal digits typed by hand (a type suffix, a sidecar field):
// exactly the digits, either letter case, nothing else; no blanks, sign or
// "0x" that a C conversion would let through.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// 0..15 for a hexadecimal digit, -1 for any other character.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes that the digits spell, two digits a byte, first pair first;
// nothing when the text has an odd length or a character that is no digit.
inline std::optional<std::vector<uint8_t>> hex_bytes(std::string_view digits) {
  if (digits.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(digits.size() / 2);
  for (size_t i = 0; i < digits.size(); i += 2) {
    int high = hex_digit_value(digits[i]);
    int low = hex_digit_value(digits[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return bytes;
}
