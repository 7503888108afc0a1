// Case-insensitive comparisons used for keywords, extensions, ProDOS names and
// sidecar keys. Only 'A'..'Z' fold, as the C locale does, so "." sorts before the
// digits and the digits before the letters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Negative, zero or positive like strcmp, after folding A-Z to lower case.
int compare_text_nocase(std::string_view a, std::string_view b);

// The same over at most the first `count` characters of each text.
int compare_prefix_nocase(std::string_view a, std::string_view b, size_t count);

inline bool equals_nocase(std::string_view a, std::string_view b) { return compare_text_nocase(a, b) == 0; }

// The text with A-Z folded to lower case: a hash key under which texts without a
// NUL byte are equal exactly when equals_nocase holds for them.
inline std::string nocase_key(std::string_view text) {
  std::string key(text);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return key;
}
