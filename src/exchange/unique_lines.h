// The lines of a host text file, read the way the sidecar is read back: each
// line once, whatever its letter case.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Longest piece of a line taken at once; a longer line reads as several lines.
inline constexpr size_t longest_line_piece = 1023;

// The file's lines in order, read in text mode (CR LF arrives as LF), each
// without its line end. Pieces shorter than 2 characters (an empty line among
// them) are skipped, and so is a line equal to an earlier kept one apart from
// letter case. Empty when the file cannot be read; an empty list when it holds
// no such line. A UTF-8 byte order mark at the start is skipped.
std::optional<std::vector<std::string>> read_unique_lines(const std::string& path);
