#include "support/drive_builder.h"

#include <algorithm>
#include <cstring>

namespace test_support {

namespace {

constexpr size_t block = 512;

void put_big16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}

void put_big32(uint8_t* at, uint32_t value) {
  put_big16(at, value >> 16);
  put_big16(at + 2, value & 0xFFFF);
}

void put_little32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void put_text(uint8_t* at, const std::string& text, size_t length) {
  std::memcpy(at, text.data(), std::min(text.size(), length));
}

}  // namespace

std::vector<uint8_t> apm_drive(uint32_t drive_blocks, const std::vector<apm_entry>& entries, uint32_t stated_count) {
  std::vector<uint8_t> drive(drive_blocks * block, 0);
  drive[0] = 'E';
  drive[1] = 'R';
  put_big16(&drive[2], 512);
  put_big32(&drive[4], drive_blocks);
  uint32_t count = stated_count != 0 ? stated_count : static_cast<uint32_t>(entries.size());
  for (size_t k = 0; k < entries.size(); ++k) {
    uint8_t* entry = &drive[(k + 1) * block];
    entry[0] = 'P';
    entry[1] = 'M';
    put_big32(entry + 4, count);
    put_big32(entry + 8, entries[k].first);
    put_big32(entry + 12, entries[k].count);
    put_text(entry + 16, entries[k].name, 32);
    put_text(entry + 48, entries[k].type, 32);
  }
  return drive;
}

void put_volume(std::vector<uint8_t>& drive, uint32_t first, const std::vector<uint8_t>& volume) {
  std::copy(volume.begin(), volume.end(), drive.begin() + static_cast<long>(first * block));
}

std::vector<uint8_t> cffa_drive(const std::vector<std::vector<uint8_t>>& volumes) {
  constexpr size_t slice = 65536 * block;
  std::vector<uint8_t> drive((volumes.size() - 1) * slice + volumes.back().size(), 0);
  for (size_t k = 0; k < volumes.size(); ++k)
    std::copy(volumes[k].begin(), volumes[k].end(), drive.begin() + static_cast<long>(k * slice));
  return drive;
}

std::vector<uint8_t> microdrive_drive(uint32_t drive_blocks, const std::vector<sized_partition>& first_group,
                                      const std::vector<sized_partition>& second_group) {
  std::vector<uint8_t> drive(drive_blocks * block, 0);
  drive[0] = 0xCA;
  drive[1] = 0xCC;
  drive[0x0C] = static_cast<uint8_t>(first_group.size());
  drive[0x0D] = static_cast<uint8_t>(second_group.size());
  const std::vector<sized_partition>* groups[2] = {&first_group, &second_group};
  const size_t starts_at[2] = {0x20, 0x80};
  for (int g = 0; g < 2; ++g)
    for (size_t i = 0; i < groups[g]->size(); ++i) {
      put_little32(&drive[starts_at[g] + 4 * i], (*groups[g])[i].first);
      put_little32(&drive[starts_at[g] + 0x20 + 4 * i], (*groups[g])[i].count);
    }
  return drive;
}

std::vector<uint8_t> focus_drive(uint32_t drive_blocks, const std::vector<sized_partition>& partitions,
                                 int stated_count) {
  std::vector<uint8_t> drive(drive_blocks * block, 0);
  std::memcpy(drive.data(), "Parsons Engin.", 14);
  drive[0x0F] = static_cast<uint8_t>(stated_count != 0 ? stated_count : static_cast<int>(partitions.size()));
  for (size_t i = 0; i < partitions.size(); ++i) {
    put_little32(&drive[0x20 + 16 * i], partitions[i].first);
    put_little32(&drive[0x20 + 16 * i + 4], partitions[i].count);
    put_text(&drive[block + 32 * (i + 1)], partitions[i].name, 32);
  }
  return drive;
}

}  // namespace test_support
