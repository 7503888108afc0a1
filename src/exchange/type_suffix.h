// The "#TTAAAA" ending of a host file name that carries the ProDOS file type
// (two hexadecimal digits) and auxiliary type (four), e.g. Read.Me#040000.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char type_suffix_mark = '#';
inline constexpr size_t type_suffix_digits = 6;

// "#" and the six upper-case digits of the type and auxiliary type.
std::string type_suffix_text(uint8_t file_type, uint16_t aux_type);

// A host file name divided at its first '#': when exactly six characters follow
// it, whatever they are, they are the suffix and the name ends before the '#';
// otherwise the whole text is the name and there is no suffix. (Adding a file
// refuses a '#' that begins no suffix of six digits: see load_host_file.)
struct type_suffix_split {
  std::string name;
  std::string suffix;  // the six characters after '#', empty without a suffix
  bool has_suffix = false;
};
type_suffix_split split_type_suffix(std::string_view host_name);

// Converts the six suffix characters as two hexadecimal digits and then four,
// of either letter case. true, with both fields set, only when all six are
// digits; otherwise neither changes.
bool parse_type_suffix(const std::string& suffix, uint8_t& file_type, uint16_t& aux_type);
