#include "modify/copy_folder.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "modify/copy_file.h"
#include "modify/folder_creation.h"
#include "prodos/entry.h"
#include "prodos/image.h"
#include "prodos/path_lookup.h"
#include "support/text_compare.h"

namespace {

// One step of a folder copy: a folder to make, or a file to copy into a folder,
// both by their destination paths.
struct copy_step {
  const file_descriptive_entry* file = nullptr;  // nullptr: make the folder
  std::string destination_folder;
};

// Whether the path names the volume itself: its name alone, with or without
// slashes around it.
bool names_volume(const prodos_image& image, std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  while (path.ends_with('/')) path.remove_suffix(1);
  return path.find('/') == std::string_view::npos && equals_nocase(path, image.volume_header.volume_name);
}

std::string child_path(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

// Every step of the copy, in order: each folder made, then its files copied,
// then each of its folders in turn, depth first. The tree scan opens no folder
// deeper than its limit, so the walk is bounded however the image nests.
std::vector<copy_step> plan_copy_steps(const entry_array& files, const entry_array& folders,
                                       const std::string& destination_folder) {
  struct pending_folder {
    const entry_array* files;
    const entry_array* folders;
    std::string destination;
  };
  std::vector<copy_step> steps;
  std::vector<pending_folder> pending{{&files, &folders, destination_folder}};
  while (!pending.empty()) {
    pending_folder folder = std::move(pending.back());
    pending.pop_back();
    steps.push_back({nullptr, folder.destination});
    for (const file_descriptive_entry* file : *folder.files) steps.push_back({file, folder.destination});
    // Pushed last to first, so that the first is copied first.
    for (size_t i = folder.folders->size(); i-- > 0;) {
      const file_descriptive_entry& entry = *(*folder.folders)[i];
      pending.push_back({&entry.child_files(), &entry.child_folders(),
                         child_path(folder.destination, entry.file_name_case())});
    }
  }
  return steps;
}

// Makes the folders of the path, counting those made, and a failure as an
// error. False after a failure.
bool make_counted_folder_path(prodos_image& image, const std::string& path, transfer_counts& counts) {
  folder_path_result made = make_folder_path(image, path, announce_folders);
  counts.folders += made.folders_made;
  if (!made.failed()) return true;
  ++counts.errors;
  return false;
}

// False after a failure, counted.
bool run_copy_step(const prodos_image& source, const copy_step& step, prodos_image& destination,
                   transfer_counts& counts) {
  if (step.file == nullptr) return make_counted_folder_path(destination, step.destination_folder, counts);
  std::printf("      o Copy File  : %s\n", child_path(step.destination_folder, step.file->file_name_case()).c_str());
  return copy_file_entry(source, *step.file, destination, step.destination_folder, counts) == 0;
}

}  // namespace

void copy_folder(const prodos_image& source, const std::string& source_folder_path, prodos_image& destination,
                 const std::string& destination_folder_path, transfer_counts& counts) {
  std::vector<copy_step> steps;
  if (names_volume(source, source_folder_path)) {
    steps = plan_copy_steps(source.root_files, source.root_folders, destination_folder_path);
  } else {
    const file_descriptive_entry* folder = find_folder_by_path(source, source_folder_path.c_str(), lookup_report);
    if (folder == nullptr) {
      ++counts.errors;
      return;
    }
    steps = plan_copy_steps(folder->child_files(), folder->child_folders(),
                            child_path(destination_folder_path, folder->file_name_case()));
  }
  // The target comes first: when it cannot be made, nothing below it can.
  for (const copy_step& step : steps)
    if (!run_copy_step(source, step, destination, counts) && &step == &steps.front()) break;
  if (counts.errors > 0) {
    std::printf("    => Nothing written : '%s' is left as it was.\n", destination.image_file_path.c_str());
    counts.files = 0;
    counts.folders = 0;
    return;
  }
  if (write_image(destination) != 0) ++counts.errors;
}
