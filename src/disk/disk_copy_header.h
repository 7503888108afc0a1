// The 84-byte header of a DiskCopy 4.2 image (.dc, .dc42, .image), the IIgs's
// and the Macintosh's image of a 3.5-inch disk: what it says of the data (the
// disk's 512-byte blocks in ProDOS order, right after the header) and of the
// tag bytes after them, checked against the file's size before anything is
// read; the checksum of both; the header of a new image. Pure functions over
// bytes.
//
// The layout, as Apple II File Type Note $E0/0005 and CiderPress II's format
// notes ("DiskCopy-notes", ciderpress2.com/formatdoc) give it; every number is
// big-endian:
//   +$00 64  the disk's name, a Pascal string (a length byte, then the text)
//   +$40  4  data size: the bytes of the blocks
//   +$44  4  tag size: 12 bytes a block on a Macintosh disk, often 0
//   +$48  4  data checksum
//   +$4C  4  tag checksum
//   +$50  1  disk format: 0 400 KB, 1 800 KB, 2 720 KB, 3 1440 KB
//   +$51  1  format byte: $12 400 KB, $22 other sizes, $24 an Apple II 800 KB disk
//   +$52  2  the private word, $0100
//   +$54     the data, then the tags
// The checksum starts at 0 and takes each 16-bit big-endian word in turn: it
// adds the word and rotates its 32 bits right by one. The tag checksum leaves
// out the tags' first 12 bytes (an early version of DiskCopy did, and the
// later ones kept it so).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

inline constexpr size_t disk_copy_header_bytes = 84;
inline constexpr size_t disk_copy_data_checksum_field = 0x48;

struct disk_copy_layout {
  uint32_t data_size = 0;  // a multiple of 512: the disk's blocks
  uint32_t tag_size = 0;
  uint32_t data_checksum = 0;  // as the header gives them
  uint32_t tag_checksum = 0;
  uint64_t data_offset() const { return disk_copy_header_bytes; }
  uint64_t tag_offset() const { return disk_copy_header_bytes + data_size; }
};

struct disk_copy_parse {
  std::optional<disk_copy_layout> layout;
  std::string problem;  // why the header cannot be used, when there is no layout
};

// `header`: the file's first bytes (fewer than 84 when the file is shorter).
// The data must hold a real 3.5-inch disk (400 KB, 720 KB, 800 KB or 1440 KB),
// the tags at most 12 bytes a block, and both lie within the file; bytes after
// the tags are left alone.
disk_copy_parse parse_disk_copy_header(std::span<const uint8_t> header, uint64_t file_size);

// The checksum of the data area.
uint32_t disk_copy_checksum(std::span<const uint8_t> bytes);
// The checksum of the tag area: without its first 12 bytes.
uint32_t disk_copy_tag_checksum(std::span<const uint8_t> tags);

// Whether a new image can hold a volume of `volume_kb` kilobytes: 400, 800 or
// 1440, the disks of the IIgs's drives.
bool disk_copy_holds_volume_size(int volume_kb);

// The header of a new image of the `data` blocks without tags, named
// `disk_name` (at most 63 characters kept), into `header` (84 bytes). The
// size must be one disk_copy_holds_volume_size takes.
void write_disk_copy_header(uint8_t* header, std::string_view disk_name, std::span<const uint8_t> data);
