// The order in which CATALOG shows a volume: the files of the volume directory,
// then each of its folders followed by that folder's files and then, depth
// first, its sub-folders. The table, the verbose dump and the JSON listing all
// walk the tree through here, so they list the same entries in the same order.
#pragma once

#include "prodos/entry.h"
#include "prodos/image.h"

// `visit.folder(entry)` for a folder, `visit.file(entry)` for a file.
template <typename visitor>
void visit_folder_in_catalog_order(const file_descriptive_entry& folder, visitor& visit) {
  visit.folder(folder);
  for (const file_descriptive_entry* file : folder.child_files()) visit.file(*file);
  for (const file_descriptive_entry* child : folder.child_folders()) visit_folder_in_catalog_order(*child, visit);
}

template <typename visitor>
void visit_catalog_order(const prodos_image& image, visitor& visit) {
  for (const file_descriptive_entry* file : image.root_files) visit.file(*file);
  for (const file_descriptive_entry* folder : image.root_folders) visit_folder_in_catalog_order(*folder, visit);
}
