// Which volume of an image file a command works on. An image of one volume is
// that volume (its file, or the blocks of its 2MG). A partitioned drive
// (disk/partition_map.h) holds several: the command line names one
// (disk/image_argument.h), a listing may show them all, and any other command
// is refused with the names of the partitions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "disk/block_device.h"
#include "disk/image_argument.h"
#include "disk/partition_map.h"

// A partition with what its volume says of itself.
struct partition_volume {
  drive_partition partition;
  bool holds_volume = false;  // a ProDOS volume directory at its block 2
  std::string volume_name;    // as typed (lower case where the volume keeps it)
  int volume_blocks = 0;      // as its header counts them
  int free_blocks = 0;        // as its bitmap marks them
};

struct drive_listing {
  partition_scheme scheme = partition_scheme::none;
  std::vector<partition_volume> partitions;
};

struct volume_choice {
  std::unique_ptr<block_device> device;  // the volume's blocks; null when refused or listed
  std::string refusal;                   // the message line(s) of a refusal
};

// The device of the volume that `argument` names in the image file's device
// `drive` (`shown` is the argument as the messages show it). When `listing` is
// given and the argument names a partitioned drive without a partition, fills
// it instead, and gives back neither device nor refusal.
volume_choice choose_volume(std::unique_ptr<block_device> drive, const image_argument& argument,
                            const std::string& shown, drive_listing* listing);

// Every partition of the map with its volume's name and free blocks, read from
// each partition's block 2 and bitmap.
drive_listing describe_drive(const block_device& drive, const partition_map& map);
