// Binary II (File Type Note $E0/8000): each file behind a 128-byte header,
// its contents padded to a multiple of 128 bytes. ShrinkIt archives travel
// inside one (.bxy): the wrapper only keeps the archive's own ProDOS type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

inline constexpr size_t binary_ii_header_size = 128;

// Where the first file of a Binary II archive lies in `bytes`, when `bytes`
// starts with a Binary II header: the file's offset and its length as the
// header says, cut to what the bytes hold.
struct binary_ii_file {
  size_t offset = 0;
  size_t length = 0;
};
std::optional<binary_ii_file> first_binary_ii_file(std::span<const uint8_t> bytes);
