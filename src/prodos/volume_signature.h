// Whether block 2 of an image holds a ProDOS volume directory header. Every
// command checks this before it reads or writes anything else: another file
// system's disk would list as binary names, and ProDOS structures written over
// a DOS 3.3, Pascal, CP/M or HFS disk would destroy it.
#pragma once

#include "support/status.h"

struct prodos_image;

// What the commands do with the volume, which decides how whole it must be.
enum class volume_use {
  // Reading: the header alone. A truncated image whose bitmap was cut off
  // still lists and extracts what it holds (blocks past its end read as zeros).
  read,
  // Changing: the bitmap must lie inside the image too, or no free block is known.
  change,
};

// True when the volume header has storage type $F, 39-byte entries, 13 entries
// per block and a bitmap after the volume directory's key block, and, for a
// change, a bitmap that lies inside the image.
bool holds_prodos_volume(const prodos_image& image, volume_use use = volume_use::change);
// The same test on a decoded header of a volume of `block_count` blocks.
struct volume_directory_header;
bool holds_prodos_volume_header(const volume_directory_header& header, int block_count,
                                volume_use use = volume_use::change);

// Success when the image holds a ProDOS volume; otherwise unsupported, with
// "  Error : Not a ProDOS volume : '%s'.\n" and the image path.
status require_prodos_volume(const prodos_image& image, volume_use use = volume_use::change);

// Success when the bitmap that the header names lies clear of the boot blocks
// and the volume directory; otherwise refused, with a message that no change
// is written. A change writes the bitmap back, and there it would overwrite
// the boot code or the volume's own entries.
status refuse_bitmap_on_volume_directory(const prodos_image& image);
