// The partitions of a hard-disk image: several volumes kept in one file, as
// the hard-disk cards and drives of the Apple II lay them out. Each scheme is
// told by its own signature or shape:
// - the Apple Partition Map of SCSI drives (IIgs, Macintosh): a driver
//   descriptor "ER" in block 0, one map entry "PM" per block from block 1,
//   every field big-endian;
// - the MicroDrive card's map in block 0 (magic $CCCA, little-endian), up to
//   16 partitions in two groups of eight;
// - the FocusDrive card's map in block 0 ("Parsons Engin."), up to 30
//   partitions, their names in blocks 1 and 2;
// - the CFFA cards' drives, which carry no map: volumes of 65,536 blocks one
//   after the other (the last one possibly shorter), each with a ProDOS volume
//   directory at its own block 2.
// A map is read whole and checked before any partition is used: a partition
// that overlaps another or the map, or reaches past the drive, makes the map
// damaged, and nothing of the drive is opened.
#pragma once

#include <string>
#include <vector>

#include "disk/block_device.h"
#include "disk/device_opening.h"

enum class partition_scheme { none, apple_partition_map, microdrive, focus, cffa };

struct drive_partition {
  int number = 0;  // from 1, in the order of the map (every entry counts)
  int first_block = 0;
  int block_count = 0;
  std::string type;  // the map's word for what it holds (an Apple Partition Map's); empty when it has none
  std::string name;  // the map's name for it; empty when it has none
  // False for a partition that the map says holds something else than a
  // ProDOS volume (an Apple Partition Map's driver, HFS or free space).
  bool may_hold_volume = true;
};

struct partition_map {
  partition_scheme scheme = partition_scheme::none;
  std::vector<drive_partition> partitions;
  // Why the map cannot be used, a sentence without its period; empty when it can.
  std::string damage;
};

// More entries than any real drive's map holds: a larger count is damage.
inline constexpr int most_map_entries = 256;
// The blocks of each volume of a CFFA drive.
inline constexpr int cffa_volume_blocks = 65536;

// The partitions of `drive`, scheme none when it is no partitioned drive (an
// image of one volume, even one that is longer than its volume). Reads block
// 0 to 2 and the map's blocks; for a drive without a map, block 2 of each
// 65,536-block slice, which `holds_volume` judges.
partition_map read_partition_map(const block_device& drive, const volume_header_probe& holds_volume);

// The scheme as listings name it: "Apple partition map", "MicroDrive",
// "FocusDrive", "CFFA".
const char* partition_scheme_name(partition_scheme scheme);
