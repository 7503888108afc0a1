// Opening the block device of an image file by its kind (container_format.h):
// blocks at a byte range of the file for .po, .hdv and a 2MG in ProDOS order,
// the 5.25-inch disk decoded from a .do, .dsk, .nib, .woz or a 2MG in DOS
// order, the 3.5-inch disk of a DiskCopy image with its checksums verified. What stops a file from being opened is given back, for the caller to
// word; nothing is printed here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "disk/block_device.h"
#include "disk/floppy_image.h"
#include "disk/image_file.h"

enum class device_refusal {
  none,
  unusable_file,      // `cause`: why (the wrong size, a damaged header), a sentence without its period
  two_img_nibbles,    // a 2MG of nibbles
  not_prodos_volume,  // a .dsk whose block 2 holds a volume in neither order
  not_standard_disk,  // `cause`: how the disk differs from a 16-sector 5.25-inch disk
  damaged_woz,        // `cause`: what is wrong in the WOZ
};

struct opened_device {
  std::unique_ptr<block_device> device;  // null when refused
  device_refusal refusal = device_refusal::none;
  std::string cause;
  // The sectors of a decoded disk that read as zeros: the disk opens, and
  // nothing will be written back into it.
  std::vector<unreadable_sector> unreadable;
  // The checksums of a DiskCopy image that do not match its data or tags,
  // each in words ("the data sums to $..., the header says $..."): the disk
  // opens, and nothing will be written into it.
  std::vector<std::string> checksum_mismatches;
};

// Whether a block 2 holds the header of a volume directory of a 5.25-inch
// disk: which order a .dsk is in is the one in which it does.
using volume_header_probe = std::function<bool(std::span<const uint8_t, device_block_size> block_2)>;

// `file` is the image at `path`, of kind `image_format`, opened for reading.
opened_device open_block_device(int image_format, const std::string& path, std::unique_ptr<image_file> file,
                                const volume_header_probe& holds_volume);

// Whether the file at `path` is a WOZ whose INFO chunk marks it write-protected
// (false when it cannot be read as one).
bool woz_file_write_protected(const std::string& path);
