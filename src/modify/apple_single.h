// AppleSingle (RFC 1740): one host file that holds a file's forks and metadata
// behind a small big-endian header, as cc65's `cl65 -t apple2` writes its
// programs. Reading it is a pure function of the bytes: no host access here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

// The entries of an AppleSingle file that a ProDOS file keeps. Forks are views
// into the bytes given to parse_apple_single.
struct apple_single_file {
  std::span<const uint8_t> data_fork;                    // entry 1, empty when absent
  std::optional<std::span<const uint8_t>> resource_fork;  // entry 2
  struct prodos_info {
    uint16_t access;
    uint16_t file_type;
    uint32_t aux_type;
  };
  std::optional<prodos_info> prodos;  // entry 11
  // Entry 8: seconds from 2000-01-01 00:00 UTC; empty when the entry is absent
  // or gives the "unknown" value 0x80000000.
  std::optional<int32_t> creation_seconds;
  std::optional<int32_t> modification_seconds;
};

// The largest fork an AppleSingle file may hold for us: 16 MB, far more than
// any ProDOS fork; a longer one is a damaged header.
inline constexpr uint32_t largest_apple_single_fork = 16u * 1024 * 1024;

// True when the bytes begin with the AppleSingle magic number 0x00051600 and
// version 1 or 2.
bool is_apple_single(std::span<const uint8_t> bytes);

// The entries of an AppleSingle file; nothing when the header is damaged: not
// AppleSingle, a descriptor table or an entry that leaves the file, an offset
// and length that overflow, a fork over 16 MB, an entry given twice, or a file
// dates or ProDOS file info entry too short for its fields.
std::optional<apple_single_file> parse_apple_single(std::span<const uint8_t> bytes);
