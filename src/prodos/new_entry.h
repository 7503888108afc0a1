// Makes an entry just written into a directory slot part of the loaded tree, so
// that later lookups, name checks and adds of the same run see it.
#pragma once

#include "prodos/directory_slots.h"
#include "prodos/entry.h"

struct prodos_image;

// Decodes the entry at `slot`, gives it its place (depth, block, offset,
// parent), registers it as a file or a folder and inserts it into the parent's
// sorted array (the volume directory's for a null parent). nullptr when the
// entry cannot be decoded.
file_descriptive_entry* register_new_entry(prodos_image& image, file_descriptive_entry* parent, const entry_slot& slot);
