// Finds the decoded entry named by a ProDOS path such as /VOLUME/FOLDER/FILE.
// Only '/' separates; empty components are ignored; names ignore letter case.
#pragma once

#include <string>

#include "prodos/entry.h"
#include "support/status.h"

struct prodos_image;

// The file the path names; otherwise not_found with one message ("  Error :
// Can't get file from Image, File not found.\n" and its kin; the path of a
// folder is not found as a file either).
result<file_descriptive_entry*> find_file_by_path(const prodos_image& image, const char* path);

// The folder the path names; otherwise not_found with one message ("  Error :
// Can't get folder from Image, Folder not found.\n" and its kin), which a
// caller with words of its own leaves unprinted.
result<file_descriptive_entry*> find_folder_by_path(const prodos_image& image, const char* path);
