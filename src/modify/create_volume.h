// CREATEVOLUME: a new, empty ProDOS volume in a new .2MG, .HDV or .PO file, or
// a 140 KB one in a .DO, .DSK (DOS order), .NIB or .WOZ (WOZ 2) file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "prodos/image.h"

// Writes the new image and loads it; nullptr after a message on failure. The
// size is in kilobytes: 140 (a Disk II floppy) or 144 to 32,768, as the command
// line lets through.
inline constexpr int floppy_volume_size_kb = 140;

// False for a size other than 140 KB in a .DO, .DSK, .NIB or .WOZ path.
bool volume_size_fits_container(const std::string& image_path, int volume_size_kb);

// Whether the path's form holds a 140 KB floppy (.DO, .DSK, .NIB, .WOZ).
bool is_floppy_format(int image_format);

// The bytes of a new image file of the form that holds `block_count` blocks:
// `blocks` (those that hold anything, from block 0; the rest are zeros) after a
// 2MG header, or encoded as a whole floppy.
std::vector<uint8_t> image_file_bytes(int image_format, std::span<const uint8_t> blocks, int block_count);

// Writes a new image file of `length` bytes, `bytes` first and zeros after
// them, in place of any image at the path: beside it, then renamed over it,
// under its exclusive lock. An old image marked write-protected is not
// replaced. 0 when done; 1 after a message.
int write_new_image_file(const std::string& image_path, std::span<const uint8_t> bytes, uint64_t length);

std::unique_ptr<prodos_image> create_volume(const std::string& image_path, const std::string& volume_name,
                                            int volume_size_kb);
