/*
 * Measures the output first, then prints into a string of that length.
 */
#include "support/formatted_text.h"

#include <algorithm>
#include <cstdio>

std::string formatted_text(const char* format, std::va_list values) {
  std::va_list measuring;
  // Each pass consumes its list, so measuring takes a copy.
  va_copy(measuring, values);
  int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
  // The extra byte is the string's own terminator.
  std::vsnprintf(text.data(), text.size() + 1, format, values);
  return text;
}

std::string printf_text(const char* format, ...) {
  std::va_list values;
  va_start(values, format);
  std::string text = formatted_text(format, values);
  va_end(values);
  return text;
}
