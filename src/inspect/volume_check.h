// CHECKVOLUME: which object owns every block, and which blocks are claimed twice
// or disagree with the volume bitmap.
#pragma once

struct prodos_image;

void check_volume(prodos_image& image, int verbose);
