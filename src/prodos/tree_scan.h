// Reads every directory of a loaded volume once and builds the in-memory tree:
// each live entry decoded, registered and linked into its directory's sorted
// arrays, with its path, depth and place on the volume.
#pragma once

struct prodos_image;

void scan_volume_tree(prodos_image& image);
