// The 64-byte header of a .2mg image: where the disk's bytes lie in the file,
// and where the comment and the creator's data lie after them. Every offset
// and length is checked against the file's size before it is used, so that
// the blocks read and written are the disk's and never the chunks'. A pure
// function over the header's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

inline constexpr size_t two_img_header_bytes = 64;
inline constexpr uint32_t two_img_dos_order = 0;
inline constexpr uint32_t two_img_prodos_order = 1;
inline constexpr uint32_t two_img_nibbles = 2;

struct two_img_layout {
  uint32_t format = two_img_prodos_order;
  uint64_t data_offset = 0;  // where the disk begins in the file
  uint64_t data_length = 0;  // its bytes
};

struct two_img_parse {
  std::optional<two_img_layout> layout;
  std::string problem;  // why the header cannot be used, when there is no layout
};

// `header`: the file's first bytes (fewer than 64 when the file is shorter).
// A ProDOS-order header whose data length is 0 takes it from its block count,
// as some writers leave the length out.
two_img_parse parse_two_img_header(std::span<const uint8_t> header, uint64_t file_size);

// The header of a new image of `block_count` ProDOS-order blocks right after
// it, with no comment and no creator's data, into `header` (64 bytes).
void write_two_img_header(uint8_t* header, uint32_t block_count);
