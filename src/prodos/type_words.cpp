#include "prodos/type_words.h"

#include "prodos/entry_decoding.h"
#include "support/hex_text.h"

namespace {

// One to `most_digits` hexadecimal digits after an optional "$" or "0x".
std::optional<uint32_t> hex_number(std::string_view word, size_t most_digits) {
  if (word.starts_with('$'))
    word.remove_prefix(1);
  else if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
    word.remove_prefix(2);
  if (word.empty() || word.size() > most_digits) return std::nullopt;
  uint32_t value = 0;
  for (char c : word) {
    int digit = hex_digit_value(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

}  // namespace

std::optional<uint8_t> parse_file_type_word(std::string_view word) {
  // A name first: "BAD" and the like are names, not digits.
  if (std::optional<uint8_t> named = file_type_named(word)) return named;
  std::optional<uint32_t> number = hex_number(word, 2);
  if (!number) return std::nullopt;
  return static_cast<uint8_t>(*number);
}

std::optional<uint16_t> parse_aux_type_word(std::string_view word) {
  std::optional<uint32_t> number = hex_number(word, 4);
  if (!number) return std::nullopt;
  return static_cast<uint16_t>(*number);
}
