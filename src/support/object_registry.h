// The process-wide owner of every decoded file and folder entry of the loaded
// volume, and of two lists of texts: the host paths a wildcard matched and the
// messages of a volume check. Positions are 1-based and reached in constant time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "prodos/entry.h"

void registry_init();
void registry_release_all();

// Files: every live entry whose storage type is not 0 (deleted) or 13 (folder).
void file_list_add(std::unique_ptr<file_descriptive_entry> entry);
int file_list_count();
file_descriptive_entry* file_list_get(int position);  // nullptr outside 1..count
// Gives the entry back to the caller; nullptr when it is not registered.
std::unique_ptr<file_descriptive_entry> file_list_remove(file_descriptive_entry* entry);
// Removes and releases every listed entry in one pass over the list (a folder
// tree of many files goes at once); entries not registered are ignored. The
// array is sorted in place and used up.
void file_list_release_entries(std::vector<file_descriptive_entry*> entries);
void file_list_release();

// Folders: every live entry of storage type 13.
void folder_list_add(std::unique_ptr<file_descriptive_entry> entry);
int folder_list_count();
file_descriptive_entry* folder_list_get(int position);
std::unique_ptr<file_descriptive_entry> folder_list_remove(file_descriptive_entry* entry);
void folder_list_release_entries(std::vector<file_descriptive_entry*> entries);
void folder_list_release();

void host_path_list_add(const std::string& text);
int host_path_list_count();
const std::string* host_path_list_get(int position);
void host_path_list_release();

void error_list_add(const std::string& text);
int error_list_count();
const std::string* error_list_get(int position);
void error_list_release();
