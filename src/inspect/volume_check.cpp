#include "inspect/volume_check.h"

#include <cstdio>

void check_volume(prodos_image&, int) { std::printf("  CHECKVOLUME is not available yet.\n"); }
