#include "modify/delete.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "exchange/type_suffix.h"
#include "modify/write_back.h"
#include "prodos/block_allocation.h"
#include "prodos/entry_lists.h"
#include "prodos/folder_tree.h"
#include "prodos/freed_blocks.h"
#include "prodos/holding_directory.h"
#include "prodos/image.h"
#include "prodos/path_lookup.h"
#include "support/error_report.h"

namespace {

// The entry leaves its directory on the volume: its slot is free and the
// directory counts one entry less.
void erase_from_directory(prodos_image& image, const file_descriptive_entry& entry) {
  mark_entry_deleted(image, entry);
  lower_file_count(image, directory_holding(image, entry).key_block);
}

}  // namespace

void remove_file_entry(prodos_image& image, file_descriptive_entry& file) {
  erase_from_directory(image, file);
  release_blocks(image, blocks_freed_by(image, {&file}));
  entry_list_remove(directory_holding(image, file).files, &file);
  image.file_list.remove(&file);  // released here
}

int remove_file_by_path(prodos_image& image, const std::string& path) {
  std::string name = split_type_suffix(path).name;
  result<file_descriptive_entry*> found = find_file_by_path(image, name.c_str());
  if (!found.ok()) {
    report_error(found.error());
    report_error("  Error : Invalid Prodos File path '%s'.\n", name.c_str());
    return 1;
  }
  remove_file_entry(image, *found.value());
  return 0;
}

void delete_file(prodos_image& image, const std::string& path) {
  if (remove_file_by_path(image, path) == 0) write_back(image);
}

void delete_folder(prodos_image& image, const std::string& path) {
  // The lookup's own message is left out: this one names the path.
  file_descriptive_entry* top = find_folder_by_path(image, path.c_str()).value_or(nullptr);
  if (top == nullptr) {
    report_error("  Error : Invalid Prodos Folder path '%s'.\n", path.c_str());
    return;
  }
  // Deepest folders first (the list backwards): each folder is empty of files
  // and subfolders on the volume by the time its own entry goes.
  std::vector<file_descriptive_entry*> folders = folders_of_tree(*top);
  // Every entry of the tree in one array, sized first: a tree can hold most of
  // a volume's entries.
  size_t entry_count = folders.size();
  for (const file_descriptive_entry* folder : folders) entry_count += folder->child_files().size();
  std::vector<file_descriptive_entry*> leaving;
  leaving.reserve(entry_count);
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    for (file_descriptive_entry* file : (*it)->child_files()) {
      erase_from_directory(image, *file);
      leaving.push_back(file);
    }
    erase_from_directory(image, **it);
  }
  leaving.insert(leaving.end(), folders.begin(), folders.end());
  release_blocks(image, blocks_freed_by(image, leaving));
  entry_list_remove(directory_holding(image, *top).folders, top);
  // The files' list releases the files and passes over the folders.
  image.file_list.release_entries(std::move(leaving));
  image.folder_list.release_entries(std::move(folders));
  write_back(image);
}
