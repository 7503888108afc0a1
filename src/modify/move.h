// MOVEFILE and MOVEFOLDER: the 39-byte entry goes into a free slot of another
// directory of the volume and its old slot is cleared; the two file counts
// follow, and a folder's header is pointed at its new entry. No data block,
// index block or directory block of the moved object changes or moves. Missing
// folders of the target path are created; the image is written only when the
// move succeeds.
#pragma once

#include <string>

struct prodos_image;

void move_file(prodos_image& image, const std::string& path, const std::string& target_path);
void move_folder(prodos_image& image, const std::string& path, const std::string& target_path);
