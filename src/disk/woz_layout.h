// Where a WOZ 1 or WOZ 2 file keeps the bits of each whole track of a
// 5.25-inch disk: its header, the INFO, TMAP and TRKS chunks, and each track
// record checked against the file's bounds. Pure functions over the file's
// bytes; other chunks are passed over and left as they are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "disk/floppy_sectors.h"

inline constexpr size_t woz_header_size = 12;
inline constexpr size_t woz_crc_offset = 8;

struct woz_track_bits {
  size_t offset = 0;       // of the first byte of bits in the file
  size_t byte_count = 0;   // bytes set aside for them
  uint32_t bit_count = 0;  // bits in the track's loop, at most 8 byte_count
};

struct woz_layout {
  int version = 0;               // 1 or 2
  int disk_type = 0;             // 1 5.25-inch, 2 3.5-inch
  int boot_sector_format = 0;    // WOZ 2: 1 16-sector, 2 13-sector, 3 both; 0 unknown
  bool write_protected = false;  // INFO says so: the disk is not to be written
  // The bits that TMAP gives for quarter-track 4t; nothing for a track it
  // leaves unmapped.
  std::array<std::optional<woz_track_bits>, floppy_tracks> tracks;
};

struct woz_parse {
  std::optional<woz_layout> layout;
  std::string problem;  // why the file cannot be read, when there is no layout
};

// `check_crc`: compare a CRC32 other than 0 with the file's bytes (false while
// a change is under way, before update_woz_crc).
woz_parse parse_woz(std::span<const uint8_t> file, bool check_crc = true);

// Stores the CRC32 of everything after the header into the header.
void update_woz_crc(std::span<uint8_t> file);

// A new WOZ 2 file of a standard disk from the bits of its 35 tracks, each
// with its bit count; INFO names `creator`.
std::vector<uint8_t> build_woz2(const std::vector<std::vector<uint8_t>>& track_bits,
                                const std::vector<uint32_t>& bit_counts, const std::string& creator);
