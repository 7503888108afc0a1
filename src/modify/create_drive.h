// CREATEVOLUME of several volumes: a new hard-disk image in a .2MG, .HDV or
// .PO file, each partition a new empty volume with our boot loader, laid out
// as a CFFA card does (volumes of 32 MB one after another, the last one of any
// size) or with an Apple Partition Map (the map in blocks 0 to 63, then the
// partitions one after another, of any sizes).
#pragma once

#include <string>
#include <vector>

enum class drive_layout { cffa, apple_partition_map };

struct new_drive_volume {
  std::string name;
  int size_kb = 0;  // as the command line lets through
};

// Writes the drive; false after a message. At most 62 partitions with a map,
// 64 volumes without.
bool create_drive(const std::string& image_path, drive_layout layout, const std::vector<new_drive_volume>& volumes);
