// REPLACEFILE: the file of the host file's name in the folder gives way to the
// host file. The host file is read first (a file that cannot be read replaces
// nothing); the delete and the add happen in memory and the image is written
// once, only when the add succeeded: a failing add leaves the old file in place.
#pragma once

#include <string>

#include "exchange/file_settings.h"

struct prodos_image;

// With a name in `settings`, the file of that name gives way.
void replace_file(prodos_image& image, const std::string& folder_path, const std::string& host_file_path,
                  const file_settings& settings = {});
