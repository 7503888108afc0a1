// CREATEVOLUME: a new, empty ProDOS volume in a new .2MG, .HDV or .PO file.
#pragma once

#include <memory>
#include <string>

#include "prodos/image.h"

// Writes the new image and loads it; nullptr after a message on failure. The
// size is in kilobytes: 140 (a Disk II floppy) or 144 to 32,768, as the command
// line lets through.
std::unique_ptr<prodos_image> create_volume(const std::string& image_path,
                                            const std::string& volume_name, int volume_size_kb);
