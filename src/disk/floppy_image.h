// The 5.25-inch disk images that do not hold plain 512-byte blocks: 140 KB in
// DOS 3.3 sector order (.do, .dsk, a 2MG of format 0), nibble images (.nib)
// and WOZ bit-stream images (.woz). The whole file is decoded into the 280
// blocks at load; writing re-encodes only the sectors of changed blocks, in
// place in the file's bytes. Pure functions over bytes: the loader reads and
// writes the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "disk/floppy_sectors.h"

enum class floppy_encoding {
  prodos_order,  // a .dsk whose volume lies in ProDOS order
  dos_order,
  nibbles,
  woz,
};

inline constexpr size_t nib_track_bytes = 6656;
inline constexpr size_t nib_image_bytes = floppy_tracks * nib_track_bytes;  // 232,960

struct unreadable_sector {
  int track;
  int sector;  // the number of the address field
};

struct floppy_decoding {
  std::vector<uint8_t> blocks;                // 280 blocks in ProDOS order; empty when refused
  std::vector<unreadable_sector> unreadable;  // read as zeros
  // When the image cannot be used at all: why, and whether that is because the
  // disk is not a standard 16-sector 5.25-inch disk (otherwise the file is
  // damaged or of the wrong size).
  std::string refusal;
  bool not_standard_disk = false;
  bool write_protected = false;  // a WOZ whose INFO chunk marks it so
};

// Decodes the container's disk; `area` is the file from where the disk begins
// (after a 2MG header).
floppy_decoding decode_floppy(floppy_encoding encoding, std::span<const uint8_t> area);

// Puts the 512 bytes of `block` into `area` in place: only the sectors of that
// block change. False when a sector of it cannot be found in the file (a disk
// that decoded without error always has them).
bool store_floppy_block(floppy_encoding encoding, std::span<uint8_t> area, int block, const uint8_t* data);

// What must follow a batch of store_floppy_block calls: the WOZ CRC32.
void finish_floppy_changes(floppy_encoding encoding, std::span<uint8_t> area);

// A whole new file of the encoding for 280 blocks in ProDOS order; new nibble
// and WOZ disks have the standard layout and volume number 254.
std::vector<uint8_t> encode_floppy(floppy_encoding encoding, std::span<const uint8_t> blocks);
