// AppleSingle files for tests, written field by field from RFC 1740's layout
// (big-endian), independently of the code under test. A descriptor's offset and
// length can be overridden to damage the header.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace test_support {

struct apple_single_entry {
  uint32_t id;
  std::vector<uint8_t> bytes;
  std::optional<uint32_t> offset = std::nullopt;  // as stored; by default where the bytes are put
  std::optional<uint32_t> length = std::nullopt;  // as stored; by default the bytes' length
};

inline void put_be32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

inline void put_be16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// Magic, version, 16 filler bytes, the entry count, the descriptors, then the
// entries' bytes in order.
inline std::vector<uint8_t> apple_single_bytes(const std::vector<apple_single_entry>& entries,
                                               uint32_t version = 0x00020000) {
  std::vector<uint8_t> out;
  put_be32(out, 0x00051600);
  put_be32(out, version);
  out.resize(out.size() + 16, 0);
  put_be16(out, static_cast<uint16_t>(entries.size()));
  uint32_t offset = static_cast<uint32_t>(out.size() + 12 * entries.size());
  for (const apple_single_entry& entry : entries) {
    put_be32(out, entry.id);
    put_be32(out, entry.offset.value_or(offset));
    put_be32(out, entry.length.value_or(static_cast<uint32_t>(entry.bytes.size())));
    offset += static_cast<uint32_t>(entry.bytes.size());
  }
  for (const apple_single_entry& entry : entries) out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
  return out;
}

// Entry 11: access, file type (16-bit), auxiliary type (32-bit).
inline std::vector<uint8_t> prodos_info_entry(uint16_t access, uint16_t file_type, uint32_t aux_type) {
  std::vector<uint8_t> out;
  put_be16(out, access);
  put_be16(out, file_type);
  put_be32(out, aux_type);
  return out;
}

// Entry 8: creation, modification, backup and access times, in seconds from
// 2000-01-01 00:00 UTC.
inline std::vector<uint8_t> file_dates_entry(int32_t creation, int32_t modification) {
  std::vector<uint8_t> out;
  put_be32(out, static_cast<uint32_t>(creation));
  put_be32(out, static_cast<uint32_t>(modification));
  put_be32(out, 0x80000000);
  put_be32(out, 0x80000000);
  return out;
}

}  // namespace test_support
