// The ProDOS path of an entry ("/VOLUME/FOLDER/Name", names with their letter
// case), built from the entry's name and its parent links when it is asked for.
#pragma once

#include <string>

#include "prodos/entry.h"

struct prodos_image;

std::string entry_path(const prodos_image& image, const file_descriptive_entry& entry);
