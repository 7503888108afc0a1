// DELETEFILE, DELETEFOLDER and DELETEVOLUME. A deleted entry keeps its bytes but
// the first (0 marks a free slot), its blocks keep their contents and are only
// marked free; its directory's file_count goes down by one. DELETEVOLUME instead
// empties the volume directory and zeroes every block it frees.
#pragma once

#include <string>

struct prodos_image;
struct file_descriptive_entry;

// DELETEFILE: the path may end in a "#TTAAAA" type suffix, which is cut off.
void delete_file(prodos_image& image, const std::string& path);

// The deletion of DELETEFILE in memory only: 0 when the file was removed, 1 after
// the lookup's messages when there is no such file. REPLACEFILE writes once.
int remove_file_by_path(prodos_image& image, const std::string& path);

// Removes one file entry: from its directory on the volume and in memory, from
// the image's file list, and its blocks from the used space. The entry is released.
void remove_file_entry(prodos_image& image, file_descriptive_entry& file);

// DELETEFOLDER: the folder and everything below it.
void delete_folder(prodos_image& image, const std::string& path);

// DELETEVOLUME.
void delete_volume(prodos_image& image);
