// A file type and an auxiliary type as a user types them on the command line:
// the type by the name the listing shows ("BIN", "sys") or by its number, the
// auxiliary type by its number; a number in hexadecimal, with or without a
// leading "$" or "0x" ("06", "$06", "0x06", "0803", "$803").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

std::optional<uint8_t> parse_file_type_word(std::string_view word);
std::optional<uint16_t> parse_aux_type_word(std::string_view word);
