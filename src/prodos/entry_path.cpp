#include "prodos/entry_path.h"

#include <vector>

#include "prodos/image.h"

std::string entry_path(const prodos_image& image, const file_descriptive_entry& entry) {
  // The scan opens folders at most a few hundred levels deep, so the chain of
  // parents is short and ends at an entry of the volume directory.
  std::vector<const file_descriptive_entry*> chain;
  for (const file_descriptive_entry* step = &entry; step != nullptr; step = step->parent_directory()) {
    chain.push_back(step);
  }
  std::string path = "/" + image.volume_header.volume_name_case;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    path += "/";
    path += (*it)->file_name_case();
  }
  return path;
}
