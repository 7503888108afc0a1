#include "extract/type_suffix.h"

#include <cstdio>

std::string type_suffix_text(uint8_t file_type, uint16_t aux_type) {
  char digits[type_suffix_digits + 1];
  std::snprintf(digits, sizeof digits, "%02hhX%04hX", file_type, aux_type);
  return type_suffix_mark + std::string(digits);
}

type_suffix_split split_type_suffix(std::string_view host_name) {
  type_suffix_split split;
  size_t mark = host_name.find(type_suffix_mark);
  if (mark != std::string_view::npos && host_name.size() - mark - 1 == type_suffix_digits) {
    split.name = host_name.substr(0, mark);
    split.suffix = host_name.substr(mark + 1);
    split.has_suffix = true;
  } else {
    split.name = host_name;
  }
  return split;
}

bool parse_type_suffix(const std::string& suffix, uint8_t& file_type, uint16_t& aux_type) {
  // sscanf keeps every edge of the conversion as users of the suffix know it:
  // both letter cases, and a field that stops early at a non-digit.
  unsigned char type_value = 0;
  unsigned short aux_value = 0;
  if (std::sscanf(suffix.c_str(), "%02hhX%04hX", &type_value, &aux_value) != 2) return false;
  file_type = type_value;
  aux_type = aux_value;
  return true;
}
