// ADDFOLDER: every file below a host folder into a ProDOS folder, the host's
// sub-folders made on the volume as their files arrive.
#pragma once

#include <string>

#include "exchange/file_settings.h"
#include "support/transfer_counts.h"

struct prodos_image;

// Adds the files in the order of the host file lists (each host folder's
// entries by compare_text_nocase of their names, a sub-folder's files at its
// place), announcing each with "      o Add File   : %s\n" and its ProDOS path.
// A host folder that holds no file becomes an empty ProDOS folder. Hidden host
// entries are skipped silently; resource fork companions and sidecars are read
// with their file, not added. Files and folders made, and errors, are counted
// in `counts`; a failing file is counted as an error and the others go on; the image is written once at the end. A host folder that
// cannot be read prints
// "  Error : Impossible to get files list from location '%s'.\n".
// The types of `settings`, when it gives them, are every file's.
void add_folder(prodos_image& image, const std::string& host_folder, const std::string& prodos_folder_path,
                transfer_counts& counts, const file_settings& settings = {});
