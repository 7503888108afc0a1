// Loading and writing back the 140 KB disks of encoded_disk: the whole file is
// read and decoded at load; writing encodes the changed blocks into a copy of
// the file's bytes and writes only the bytes that differ.
#pragma once

#include <cstdint>
#include <vector>

#include "prodos/image.h"
#include "disk/image_file.h"
#include "disk/two_img_header.h"

enum class encoded_load {
  not_encoded,  // blocks at offsets in the file: the plain loader goes on
  loaded,       // image.encoded is set and `blocks` holds the 280 blocks
  failed,       // a message was printed
};

// For .DO, .DSK, .NIB, .WOZ and a 2MG whose format field says DOS order or
// nibbles (`two_img`: the checked header of a 2MG, nullptr for the others).
// Prints "  Error : Unreadable sector %d of track %d in '%s'.\n" for each
// sector that reads as zeros.
encoded_load load_encoded_disk(prodos_image& image, const image_file& file, const two_img_layout* two_img,
                               std::vector<uint8_t>& blocks);

// write_image for an encoded disk: 0 when done, 1 after a message.
int write_encoded_disk(prodos_image& image);

// For a command that would change the image: 1 after a message when it is a
// WOZ whose INFO chunk marks it write-protected (the user clears the mark in
// the emulator that keeps it), else 0. Reading such an image is allowed.
int refuse_write_protected(const prodos_image& image);

// The same for a file about to be replaced whole (CREATEVOLUME): true after a
// message when the file at `path` is a WOZ marked write-protected.
bool refuse_replacing_write_protected(const std::string& path);
