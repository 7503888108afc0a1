// Reading the sidecar back: a file's line by its name, and the fields of a line
// applied to a file_contents record on its way into a volume.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "prodos/file_contents.h"

// Longest value taken from a line.
inline constexpr size_t longest_sidecar_value = 1023;

// The text between "Key(" and the next ")" where the key follows a '=' or a ','
// (letter case ignored; the first such place wins). Empty when the key is not
// there or its value has no closing ")".
std::string get_sidecar_value(std::string_view line, std::string_view key);

// The text before the first '=' of a line, or nothing for a line without one.
std::optional<std::string_view> sidecar_line_key(std::string_view line);

// Applies the fields of one line to the record (see read_sidecar_entry).
void apply_sidecar_line(std::string_view line, file_contents& contents);

// Applies the first line of the sidecar whose key equals `name` (letter case
// ignored) to the record: type, auxiliary type, versions, access and both
// Finder information entries. A field whose value is missing, has another
// length than its own or does not convert keeps what the record holds.
// 1 when such a line was found, 0 when not or when the sidecar cannot be read.
int read_sidecar_entry(const std::string& sidecar, const std::string& name, file_contents& contents);
