// CHECKVOLUME: which object owns every block, and which blocks are claimed twice
// or disagree with the volume bitmap.
#pragma once

#include <string>

struct prodos_image;
struct file_descriptive_entry;

// Owner kinds held in prodos_image::block_owner_kind.
inline constexpr int owner_free = 0;
inline constexpr int owner_boot = 1;
inline constexpr int owner_volume_directory = 2;
inline constexpr int owner_bitmap = 3;
inline constexpr int owner_file = 4;
inline constexpr int owner_folder = 5;

// "Free", "Boot", "Volume", "Bitmap", "File;<path>", "Folder;<path>", or
// "Unknown" for any other kind.
std::string describe_block_owner(const prodos_image& image, int kind, const file_descriptive_entry* entry);

// Marks the owner of every block, then prints the report: the six lists only
// when verbose, the inconsistencies always. The image is not changed on disk.
// Returns the number of inconsistencies reported.
int check_volume(prodos_image& image, int verbose);
