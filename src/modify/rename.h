// RENAMEFILE, RENAMEFOLDER and RENAMEVOLUME: a new name, typed in any letter
// case, stored in upper case with the lower-case flags word beside it. Only the
// name bytes and that word change (and the volume's modification date); the
// image is written back when something changed.
#pragma once

#include <string>

struct prodos_image;

void rename_file(prodos_image& image, const std::string& path, const std::string& new_name);
void rename_folder(prodos_image& image, const std::string& path, const std::string& new_name);
void rename_volume(prodos_image& image, const std::string& new_name);
