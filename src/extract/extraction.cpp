#include "extract/extraction.h"

#include <cstdio>

void extract_file(prodos_image&, const char*, const std::string&) {
  std::printf("  EXTRACTFILE is not available yet.\n");
}
void extract_folder(prodos_image&, const file_descriptive_entry&, const std::string&) {
  std::printf("  EXTRACTFOLDER is not available yet.\n");
}
void extract_volume(prodos_image&, const std::string&) {
  std::printf("  EXTRACTVOLUME is not available yet.\n");
}
