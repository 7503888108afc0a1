// AppleSingle files for tests, written field by field from Apple's two format
// documents (big-endian): version 2 from "AppleSingle/AppleDouble Formats for
// Foreign Files" (RFC 1740), version 1 from File Type Note $E0/$0001, whose
// header holds a home file system name and whose File Info entry (7) holds a
// ProDOS file's dates, access and types. Written independently of the code
// under test. A descriptor's offset and length can be overridden to damage the
// header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

// Magic, version, 16 bytes (zeros, or a version 1 home file system name padded
// with blanks), the entry count, the descriptors, then the entries' bytes in
// order.
inline std::vector<uint8_t> apple_single_bytes(const std::vector<apple_single_entry>& entries,
                                               uint32_t version = 0x00020000, const std::string& home = "") {
  std::vector<uint8_t> out;
  put_be32(out, 0x00051600);
  put_be32(out, version);
  for (size_t i = 0; i < 16; ++i) out.push_back(home.empty() ? 0 : i < home.size() ? home[i] : ' ');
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

// A version 1 file from a ProDOS home, as GS/ShrinkIt writes one.
inline std::vector<uint8_t> apple_single_v1_bytes(const std::vector<apple_single_entry>& entries) {
  return apple_single_bytes(entries, 0x00010000, "ProDOS");
}

// Entry 7 of a ProDOS home: creation date and time, modification date and time
// (ProDOS 8 words), access (16-bit), file type (16-bit), auxiliary type (32-bit).
inline std::vector<uint8_t> prodos_file_info_entry(uint16_t creation_date, uint16_t creation_time,
                                                   uint16_t modification_date, uint16_t modification_time,
                                                   uint16_t access, uint16_t file_type, uint32_t aux_type) {
  std::vector<uint8_t> out;
  put_be16(out, creation_date);
  put_be16(out, creation_time);
  put_be16(out, modification_date);
  put_be16(out, modification_time);
  std::vector<uint8_t> info = prodos_info_entry(access, file_type, aux_type);
  out.insert(out.end(), info.begin(), info.end());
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
