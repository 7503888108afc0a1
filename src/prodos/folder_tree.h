// The folders of a loaded tree below one folder. The scan builds the tree from
// directory blocks that it walks once each, so it has no cycle and every
// folder appears in it once.
#pragma once

#include <vector>

#include "prodos/entry.h"

// `top` first, then every folder below it, each before its own subfolders.
inline std::vector<file_descriptive_entry*> folders_of_tree(file_descriptive_entry& top) {
  std::vector<file_descriptive_entry*> folders{&top};
  for (size_t i = 0; i < folders.size(); ++i)
    for (file_descriptive_entry* child : folders[i]->child_folders()) folders.push_back(child);
  return folders;
}
