// New ProDOS folders: one empty subdirectory inside a folder, every missing
// folder along a path, and CREATEFOLDER.
#pragma once

#include <string>

#include "prodos/entry.h"

struct prodos_image;

// Prints "      + Add Folder : %s\n" for each folder made.
inline constexpr int announce_folders = 1;
inline constexpr int quiet_folders = 0;

// Makes an empty subdirectory `name` (as typed; stored in upper case with its
// lower-case flags) in `parent` (nullptr: the volume directory): its entry, with
// access $E3, and a key block with access $C3, both dated now. nullptr after a message when the name is no valid ProDOS
// name, a file of the parent has it, or there is no slot or block for it.
file_descriptive_entry* create_subdirectory(prodos_image& image, file_descriptive_entry* parent,
                                            const std::string& name, int print_flag);

// The folder that a ProDOS folder path names ("/VOL/A/B", with or without the
// leading '/'), each missing folder of it made on the way. `folder` is nullptr
// for the volume directory itself (is_volume_root) and after a failure, whose
// message has been printed: "  Error : Invalid Prodos Volume name : %s\n" for a
// path of another volume, or that of create_subdirectory. Folders made before
// a failure stay, and are counted in `folders_made` either way.
struct folder_path_result {
  file_descriptive_entry* folder = nullptr;
  bool is_volume_root = false;
  int folders_made = 0;
  bool failed() const { return folder == nullptr && !is_volume_root; }
};
folder_path_result make_folder_path(prodos_image& image, const std::string& path, int print_flag);

// CREATEFOLDER: makes the folders of the path and writes the image when the
// path names a folder. Prints nothing of its own.
void create_folder(prodos_image& image, const std::string& path);
