// AppleSingle: one host file that holds a file's forks and metadata behind a
// small big-endian header, as cc65's `cl65 -t apple2` writes its programs.
// Version 1 is Apple's File Type Note $E0/$0001; version 2 is Apple's
// "AppleSingle/AppleDouble Formats for Foreign Files" (RFC 1740 repeats it).
// Reading it is a pure function of the bytes: no host access here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

// The entries of an AppleSingle file that a ProDOS file keeps. Forks are views
// into the bytes given to parse_apple_single.
struct apple_single_file {
  std::span<const uint8_t> data_fork;                     // entry 1, empty when absent
  std::optional<std::span<const uint8_t>> resource_fork;  // entry 2
  // Entry 11 (version 2), else the File Info entry 7 of a version 1 file whose
  // home file system is ProDOS. The format stores wider fields; a value that
  // does not fit these makes the header damaged.
  struct prodos_info {
    uint8_t access;
    uint8_t file_type;
    uint16_t aux_type;
  };
  std::optional<prodos_info> prodos;
  // Entry 8: seconds from 2000-01-01 00:00 UTC; empty when the entry is absent
  // or gives the "unknown" value 0x80000000.
  std::optional<int32_t> creation_seconds;
  std::optional<int32_t> modification_seconds;
  // Entry 7 of a version 1 ProDOS file: the dates as ProDOS date and time words.
  struct prodos_dates {
    uint16_t creation_date;
    uint16_t creation_time;
    uint16_t modification_date;
    uint16_t modification_time;
  };
  std::optional<prodos_dates> prodos_words;
};

// The largest fork an AppleSingle file may hold for us: 16 MB, far more than
// any ProDOS fork; a longer one is a damaged header.
inline constexpr uint32_t largest_apple_single_fork = 16u * 1024 * 1024;

// Room a writer may leave between entries for them to grow (Apple's example is a
// comment kept room to its 200-byte maximum): up to this many bytes that no
// entry holds are allowed in any file, more only while they are less than the
// bytes that the header and the entries hold.
inline constexpr uint64_t apple_single_slack = 512;

// True when the bytes begin with the AppleSingle magic number 0x00051600 and
// version 1 or 2.
bool is_apple_single(std::span<const uint8_t> bytes);

// The entries of an AppleSingle file; nothing when the header is damaged: not
// AppleSingle, a descriptor table or an entry that leaves the file, an offset
// and length that overflow, an entry inside the header or its descriptors, two
// entries sharing bytes, bytes that no entry holds beyond apple_single_slack and
// outnumbering those that are held, a fork over 16 MB, an entry given twice, a
// file dates or ProDOS information entry too short for its fields, or an
// access, file type or auxiliary type that ProDOS cannot hold (over $FF, $FF,
// $FFFF).
std::optional<apple_single_file> parse_apple_single(std::span<const uint8_t> bytes);
