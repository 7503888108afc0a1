#include "exchange/type_suffix.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "support/hex_text.h"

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
  if (suffix.size() != type_suffix_digits) return false;
  std::optional<std::vector<uint8_t>> bytes = hex_bytes(suffix);
  if (!bytes) return false;
  file_type = (*bytes)[0];
  aux_type = static_cast<uint16_t>((*bytes)[1] << 8 | (*bytes)[2]);
  return true;
}
