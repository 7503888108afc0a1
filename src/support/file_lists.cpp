#include "support/file_lists.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "support/host_path.h"
#include "support/object_registry.h"
#include "support/text_compare.h"
#include "support/wildcard.h"

namespace {

struct folder_item {
  std::string name;
  bool is_folder = false;
  bool is_hidden = false;
};

// A host entry its owner keeps out of sight: on POSIX hosts a name that begins
// with '.' (.git, .DS_Store, .gitignore). A Windows host asks for the hidden
// attribute here.
bool is_hidden_host_entry(const std::filesystem::directory_entry& entry) {
  std::string name = entry.path().filename().string();
  return !name.empty() && name.front() == '.';
}

// A folder that may not be followed: a link to one could lead back up the tree
// and make the walk endless, so it is neither entered nor listed.
bool is_linked_folder(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  return entry.is_symlink(error) && entry.is_directory(error);
}

// The folder's entries, sorted case-insensitively as a Windows file system lists
// them; names equal but for letter case fall back to byte order so that the
// order never depends on the host's enumeration.
// Empty optional when the folder cannot be opened.
std::optional<std::vector<folder_item>> read_folder_items(const std::string& folder) {
  std::vector<folder_item> items;
  std::error_code error;
  std::filesystem::directory_iterator walk(folder.empty() ? std::string(".") : folder, error);
  if (error) return std::nullopt;
  for (; !error && walk != std::filesystem::directory_iterator(); walk.increment(error)) {
    const std::filesystem::directory_entry& entry = *walk;
    if (is_linked_folder(entry)) continue;
    std::error_code type_error;
    items.push_back({entry.path().filename().string(), entry.is_directory(type_error), is_hidden_host_entry(entry)});
  }
  std::sort(items.begin(), items.end(), [](const folder_item& a, const folder_item& b) {
    int order = compare_text_nocase(a.name, b.name);
    return order != 0 ? order < 0 : a.name < b.name;
  });
  return items;
}

void add_tree_items(const std::vector<folder_item>& items, const std::string& folder,
                    std::vector<host_tree_item>& tree) {
  for (const folder_item& item : items) {
    if (item.is_hidden) continue;
    std::string path = join_host_path(folder, item.name);
    if (item.is_folder) {
      add_tree_items(read_folder_items(path).value_or(std::vector<folder_item>()), path, tree);
    }
    tree.push_back({std::move(path), item.is_folder});
  }
}

}  // namespace

std::optional<std::vector<host_tree_item>> list_host_tree(const std::string& folder) {
  std::optional<std::vector<folder_item>> items = read_folder_items(folder);
  if (!items) return std::nullopt;
  std::vector<host_tree_item> tree;
  add_tree_items(*items, folder, tree);
  return tree;
}

int scan_host_folder(const std::string& folder, const std::string& pattern) {
  for (const folder_item& item : read_folder_items(folder).value_or(std::vector<folder_item>())) {
    std::string path = join_host_path(folder, item.name);
    if (item.is_folder) {
      int result = scan_host_folder(path, pattern);
      if (result != 0) return result;
    } else if (match_wildcard(path, pattern) == 1) {
      host_path_list_add(path);
    }
  }
  return 0;
}

std::vector<std::string> build_file_list(const std::string& argument) {
  host_path_list_release();
  if (argument.find('*') == std::string::npos) return {argument};

  std::string pattern = collapse_star_runs(argument);
  std::vector<std::string> list;
  if (scan_host_folder(wildcard_search_folder(pattern), pattern) == 0) {
    int count = host_path_list_count();
    list.reserve(static_cast<size_t>(count));
    for (int position = 1; position <= count; ++position) list.push_back(*host_path_list_get(position));
  }
  host_path_list_release();
  return list;
}
