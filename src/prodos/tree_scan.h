// Reads every directory of a loaded volume once and builds the in-memory tree:
// each live entry decoded, registered and linked into its directory's sorted
// arrays, with its path, depth and place on the volume.
#pragma once

#include "prodos/block_maps.h"

struct prodos_image;

void scan_volume_tree(prodos_image& image, block_lists lists = block_lists::kept);
