// COPYFILE, and the copy of one file that COPYFOLDER makes of each of its
// files: a file of one loaded volume into a folder of another (or of the same
// one), with everything its entry and its key block hold.
#pragma once

#include <string>

#include "support/transfer_counts.h"

struct prodos_image;
struct file_descriptive_entry;

// Copies the file into the destination folder (a ProDOS path as typed; missing
// folders are made and announced, as ADDFILE makes them). The copy keeps the
// name with its letter case, the file type, aux type, access byte, both dates
// as stored, the version bytes, both forks of an extended file with its Finder
// information, and the holes of a sparse file; a 512-byte piece of zeros is a
// hole in the copy as ADDFILE stores one. The name checks and the clash and
// space messages are ADDFILE's. In memory only: nothing is written. 0 on
// success, counted as a file; 1 after one message, counted as an error.
int copy_file_entry(const prodos_image& source, const file_descriptive_entry& file, prodos_image& destination,
                    const std::string& destination_folder_path, transfer_counts& counts);

// COPYFILE: the file that the source path names, copied, and the destination
// written when it is in (not at all otherwise). 0 on success; 1 after one
// message.
int copy_file(const prodos_image& source, const std::string& source_file_path, prodos_image& destination,
              const std::string& destination_folder_path);
