// Which blocks entries that leave the volume give back to the free space.
//
// A block goes back only when nothing that stays uses it: never the boot
// blocks, the volume directory chain or the bitmap, which a damaged entry may
// list as its own, and never a block that an entry that stays lists too. When
// a leaving entry shares any block with an entry that stays (a cross-linked
// volume), none of its blocks goes back: the load lists the blocks below a
// shared index block for one of the entries only, so which of them the other
// still reads is not known, and a block left used costs space where a block
// freed too early costs that file's data.
#pragma once

#include <vector>

#include "prodos/entry.h"

struct prodos_image;

// The blocks to release for the leaving entries, each once. The entries are
// still in the image's lists; every other entry there stays.
std::vector<int> blocks_freed_by(const prodos_image& image, const std::vector<file_descriptive_entry*>& leaving);
