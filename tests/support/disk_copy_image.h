// DiskCopy 4.2 images for the tests, written and read here from the format's
// description (Apple II File Type Note $E0/0005; CiderPress II's DiskCopy
// notes), with none of the code under test: an 84-byte big-endian header (the
// disk's name as a Pascal string in 64 bytes, data size, tag size, data
// checksum, tag checksum, disk format, format byte, the private word $0100),
// the blocks in ProDOS order, then the tags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct disk_copy_file {
  std::string disk_name;
  uint32_t data_size = 0;
  uint32_t tag_size = 0;
  uint32_t data_checksum = 0;  // as the header says
  uint32_t tag_checksum = 0;
  uint8_t disk_format = 0;
  uint8_t format_byte = 0;
  uint16_t private_word = 0;
  std::vector<uint8_t> data;  // the blocks
  std::vector<uint8_t> tags;
  std::vector<uint8_t> after;  // whatever follows the tags
};

// The format's sum: from 0, for each big-endian 16-bit word, add it and rotate
// the 32 bits right by one.
uint32_t disk_copy_sum(const std::vector<uint8_t>& bytes, size_t first = 0);
// The tags' sum leaves out their first 12 bytes.
inline uint32_t disk_copy_tag_sum(const std::vector<uint8_t>& tags) {
  return tags.size() > 12 ? disk_copy_sum(tags, 12) : 0;
}

// An image of `blocks` with `tags` after them, both checksums right, the disk
// format and format byte of its size (400 KB: 0 and $12; 800 KB: 1 and $24;
// 720 KB: 2 and $22; 1440 KB: 3 and $22).
std::vector<uint8_t> make_disk_copy(const std::vector<uint8_t>& blocks, const std::vector<uint8_t>& tags = {},
                                    const std::string& disk_name = "TEST DISK");

// The header's fields and the areas it gives; nothing when the file is shorter
// than its header or than the areas it gives.
std::optional<disk_copy_file> read_disk_copy(const std::vector<uint8_t>& file);

// Puts a big-endian 32-bit number at `at`.
void put_be32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);

}  // namespace test_support
