// The sorted arrays of entries (root_files, root_folders and each folder's
// child_files and child_folders) kept in entry_name_less order as entries come
// and go, and name lookups in them by binary search.
#pragma once

#include <string_view>
#include <vector>

#include "prodos/entry.h"

// Puts the entry at its place in the order. Always 0.
int entry_list_insert(entry_array& list, file_descriptive_entry* entry);

// Takes out this very entry (by identity, not by name); nothing changes when
// it is not there. Always 0.
int entry_list_remove(entry_array& list, file_descriptive_entry* entry);

// The first entry whose stored name equals `name` ignoring letter case, or nullptr.
file_descriptive_entry* entry_list_find(const entry_array& list, std::string_view name);
