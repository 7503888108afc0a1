// Whole-file access to the host file system. Nothing here prints: every
// operation reports failure by its result and the caller says what went wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

using byte_buffer = std::vector<uint8_t>;

// The whole file, untranslated; empty optional when it cannot be read.
std::optional<byte_buffer> read_host_file(const std::string& path);

// The whole file with every CR LF pair turned into a single LF.
std::optional<byte_buffer> read_host_text_file(const std::string& path);

// Results of the two write operations.
inline constexpr int host_write_ok = 0;
inline constexpr int host_write_cannot_create = 1;
inline constexpr int host_write_short = 2;

// Replaces the file with `data`. The bytes go to a temporary file in the same
// folder that is then renamed over the old one, so a failure never loses the old
// file. A file its owner may not write counts as read-only and is refused with 1.
[[nodiscard]] int write_host_file(const std::string& path, std::span<const uint8_t> data);

// The same, with every LF written as CR LF.
[[nodiscard]] int write_host_text_file(const std::string& path, std::span<const uint8_t> data);

// 0 when the folder was made, -1 otherwise.
int make_host_folder(const std::string& path);

// Makes every missing folder along `path`, the last component included.
// 0 when they all exist afterwards, non-zero otherwise.
[[nodiscard]] int make_host_folder_path(const std::string& path);

inline constexpr int host_file_visible = 1;
inline constexpr int host_file_hidden = 2;

// Sets or clears the hidden flag where the host has one (Linux has none).
void set_host_file_hidden(const std::string& path, int mode);

bool host_path_is_folder(const std::string& path);
