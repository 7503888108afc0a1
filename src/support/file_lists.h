// Turns a host path argument that may hold '*' wildcards into the list of host
// files it names.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Without '*' the argument itself, unchecked, even when it holds a '?'. With
// one, every file below the search folder (see wildcard.h) whose path matches
// the whole pattern, in walk order; no match gives an empty list. The vector
// owns its paths, so a list needs no release of its own.
std::vector<std::string> build_file_list(const std::string& argument);

// Walks `folder` and every folder below it, depth first, and appends to
// `host_path_list` each file whose path matches `pattern`. Each
// folder's entries are taken in compare_text_nocase order of their names, so
// the list is the same on every host and run, and a subfolder's files come at
// the subfolder's place. Paths are the folder, a separator unless it ends with
// one, and the name; an empty folder means the current one and adds no prefix.
// A folder that cannot be read yields nothing; links to folders are not
// followed. 0 when the walk completed, whether or not anything matched.
int scan_host_folder(const std::string& folder, const std::string& pattern, std::vector<std::string>& host_path_list);

// One file or folder below the folder that list_host_tree walks.
struct host_tree_item {
  std::string path;  // the walked folder's path joined with the path below it
  bool is_folder = false;
  bool is_hidden = false;  // see host_folder_entry
};

// Every file and folder below `folder`, in the order of scan_host_folder, each
// folder after everything below it. Hidden files are listed, marked, for the
// caller to judge; hidden folders are left out with all they hold. Empty optional when `folder` itself cannot
// be read; a folder below it that cannot be read holds nothing.
std::optional<std::vector<host_tree_item>> list_host_tree(const std::string& folder);
