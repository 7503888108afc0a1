// The standard streams beyond printing lines: standard output taken for data
// (a file extracted into a pipe) or silenced (only error lines wanted), and
// standard input read whole (a file added from a pipe). Data streams are in
// binary mode: Windows would otherwise turn each LF into CR LF and stop
// reading at a 0x1A byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

// A binary stream on what standard output was; standard output itself then
// goes to the null device (what printf writes is lost). Null when the host
// refuses.
std::FILE* take_standard_output();

// Standard output goes where standard error goes, from now on.
void join_standard_output_to_error();

// Standard input to its end, in binary mode; nothing when it cannot be read or
// holds more than `limit` bytes.
std::optional<std::vector<uint8_t>> read_standard_input(size_t limit);
