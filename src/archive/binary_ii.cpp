#include "archive/binary_ii.h"

#include <algorithm>

namespace {

// The header's identifying bytes: "\nGL" at the start, 2 at 0x12.
constexpr uint8_t id_bytes[3] = {0x0A, 0x47, 0x4C};
constexpr size_t id_byte_2 = 0x12;
constexpr size_t file_length = 0x14;  // 3 bytes
constexpr size_t length_high = 0x74;  // the GS/OS high byte of the length

}  // namespace

std::optional<binary_ii_file> first_binary_ii_file(std::span<const uint8_t> bytes) {
  if (bytes.size() < binary_ii_header_size || !std::equal(std::begin(id_bytes), std::end(id_bytes), bytes.begin()) ||
      bytes[id_byte_2] != 0x02)
    return std::nullopt;
  size_t length = static_cast<size_t>(bytes[file_length]) | static_cast<size_t>(bytes[file_length + 1]) << 8 |
                  static_cast<size_t>(bytes[file_length + 2]) << 16 | static_cast<size_t>(bytes[length_high]) << 24;
  binary_ii_file file;
  file.offset = binary_ii_header_size;
  file.length = std::min(length, bytes.size() - binary_ii_header_size);
  return file;
}
