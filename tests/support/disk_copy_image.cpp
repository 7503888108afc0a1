#include "support/disk_copy_image.h"

#include <algorithm>

namespace test_support {

namespace {

uint32_t get_be32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | bytes[at + i];
  return value;
}

}  // namespace

void put_be32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[at + 3 - i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t disk_copy_sum(const std::vector<uint8_t>& bytes, size_t first) {
  uint64_t sum = 0;
  for (size_t at = first; at + 1 < bytes.size(); at += 2) {
    sum = (sum + (static_cast<uint64_t>(bytes[at]) * 256 + bytes[at + 1])) & 0xFFFFFFFF;
    sum = (sum >> 1) | ((sum & 1) << 31);
  }
  return static_cast<uint32_t>(sum);
}

std::vector<uint8_t> make_disk_copy(const std::vector<uint8_t>& blocks, const std::vector<uint8_t>& tags,
                                    const std::string& disk_name) {
  std::vector<uint8_t> file(84, 0);
  file[0] = static_cast<uint8_t>(disk_name.size());
  std::copy(disk_name.begin(), disk_name.end(), file.begin() + 1);
  put_be32(file, 0x40, static_cast<uint32_t>(blocks.size()));
  put_be32(file, 0x44, static_cast<uint32_t>(tags.size()));
  put_be32(file, 0x48, disk_copy_sum(blocks));
  put_be32(file, 0x4C, disk_copy_tag_sum(tags));
  switch (blocks.size() / 1024) {
    case 400: file[0x50] = 0, file[0x51] = 0x12; break;
    case 800: file[0x50] = 1, file[0x51] = 0x24; break;
    case 720: file[0x50] = 2, file[0x51] = 0x22; break;
    case 1440: file[0x50] = 3, file[0x51] = 0x22; break;
    default: break;
  }
  file[0x52] = 0x01;
  file[0x53] = 0x00;
  file.insert(file.end(), blocks.begin(), blocks.end());
  file.insert(file.end(), tags.begin(), tags.end());
  return file;
}

std::optional<disk_copy_file> read_disk_copy(const std::vector<uint8_t>& file) {
  if (file.size() < 84) return std::nullopt;
  disk_copy_file image;
  size_t name_length = std::min<size_t>(file[0], 63);
  image.disk_name.assign(file.begin() + 1, file.begin() + 1 + static_cast<long>(name_length));
  image.data_size = get_be32(file, 0x40);
  image.tag_size = get_be32(file, 0x44);
  image.data_checksum = get_be32(file, 0x48);
  image.tag_checksum = get_be32(file, 0x4C);
  image.disk_format = file[0x50];
  image.format_byte = file[0x51];
  image.private_word = static_cast<uint16_t>(file[0x52] << 8 | file[0x53]);
  uint64_t tags_at = 84 + static_cast<uint64_t>(image.data_size);
  if (tags_at + image.tag_size > file.size()) return std::nullopt;
  auto at = [&](uint64_t offset) { return file.begin() + static_cast<long>(offset); };
  image.data.assign(at(84), at(tags_at));
  image.tags.assign(at(tags_at), at(tags_at + image.tag_size));
  image.after.assign(at(tags_at + image.tag_size), file.end());
  return image;
}

}  // namespace test_support
