// Finds the decoded entry named by a ProDOS path such as /VOLUME/FOLDER/FILE.
// Only '/' separates; empty components are ignored; names ignore letter case.
#pragma once

#include <string>

#include "prodos/entry.h"

struct prodos_image;

// The file the path names, or nullptr after printing one message.
file_descriptive_entry* find_file_by_path(const prodos_image& image, const char* path);

inline constexpr int lookup_report = 1;
inline constexpr int lookup_silent = 0;

// The folder the path names, or nullptr; prints a message only with lookup_report.
file_descriptive_entry* find_folder_by_path(const prodos_image& image, const char* path, int report_flag);
