#include "modify/create_volume.h"

#include <cstdio>

std::unique_ptr<prodos_image> create_volume(const std::string&, const std::string&, int) {
  std::printf("  CREATEVOLUME is not available yet.\n");
  return nullptr;
}
