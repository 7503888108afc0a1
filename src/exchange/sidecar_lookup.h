// Reading the sidecar back: a file's line by its name, and the fields of a line
// applied to a file_contents record on its way into a volume.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "prodos/file_contents.h"

// Longest value taken from a line.
inline constexpr size_t longest_sidecar_value = 1023;

// The text between "Key(" and the next ")" where the key follows a '=' or a ','
// (letter case ignored; the first such place wins). Empty when the key is not
// there or its value has no closing ")".
std::string get_sidecar_value(std::string_view line, std::string_view key);

// The text before the first '=' of a line, or nothing for a line without one.
std::optional<std::string_view> sidecar_line_key(std::string_view line);

// Applies the fields of one line to the record: after the key and its '=',
// items separated by ',' (blanks around an item ignored), each a known key in
// any letter case and its hexadecimal digits in parentheses: Type(2 digits),
// AuxType(4), VersionCreate(2), MinVersion(2), Access(2), FolderInfo1(36) and
// FolderInfo2(36), and the recorded dates Created(8) and Modified(8)
// (recorded_dates.h); a ProDOSName(...) item is passed over here. A field the line does not give keeps what the record holds;
// so does one whose item does not parse (another length, a character that is
// no hexadecimal digit, an unknown key, no parentheses). Returns those items as
// written, for the caller to report; the first item of a key twice given wins.
std::vector<std::string> apply_sidecar_line(std::string_view line, file_contents& contents);

// Applies the first line of the sidecar whose key equals `name` (letter case
// ignored) to the record, as apply_sidecar_line does, leaving items that do
// not parse unreported. 1 when such a line was found, 0 when not or when the
// sidecar cannot be read.
int read_sidecar_entry(const std::string& sidecar, const std::string& name, file_contents& contents);
