#include "support/file_lists.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "host/host_entries.h"
#include "support/host_path.h"
#include "support/text_compare.h"
#include "support/wildcard.h"

namespace {

// The folder's entries, sorted case-insensitively as a Windows file system lists
// them; names equal but for letter case fall back to byte order so that the
// order never depends on the host's enumeration. A link to a folder is neither
// entered nor listed: it could lead back up the tree and make the walk endless.
// Empty optional when the folder cannot be opened.
std::optional<std::vector<host_folder_entry>> read_folder_items(const std::string& folder) {
  std::optional<std::vector<host_folder_entry>> listed = host_list_folder(folder);
  if (!listed) return std::nullopt;
  std::vector<host_folder_entry> items = std::move(*listed);
  std::erase_if(items, [](const host_folder_entry& item) { return item.is_linked_folder; });
  std::sort(items.begin(), items.end(), [](const host_folder_entry& a, const host_folder_entry& b) {
    int order = compare_text_nocase(a.name, b.name);
    return order != 0 ? order < 0 : a.name < b.name;
  });
  return items;
}

void add_tree_items(const std::vector<host_folder_entry>& items, const std::string& folder,
                    std::vector<host_tree_item>& tree) {
  for (const host_folder_entry& item : items) {
    if (item.is_hidden && item.is_folder) continue;
    std::string path = join_host_path(folder, item.name);
    if (item.is_folder) {
      add_tree_items(read_folder_items(path).value_or(std::vector<host_folder_entry>()), path, tree);
    }
    tree.push_back({std::move(path), item.is_folder, item.is_hidden});
  }
}

}  // namespace

std::optional<std::vector<host_tree_item>> list_host_tree(const std::string& folder) {
  std::optional<std::vector<host_folder_entry>> items = read_folder_items(folder);
  if (!items) return std::nullopt;
  std::vector<host_tree_item> tree;
  add_tree_items(*items, folder, tree);
  return tree;
}

int scan_host_folder(const std::string& folder, const std::string& pattern, std::vector<std::string>& host_path_list) {
  for (const host_folder_entry& item : read_folder_items(folder).value_or(std::vector<host_folder_entry>())) {
    std::string path = join_host_path(folder, item.name);
    if (item.is_folder) {
      int result = scan_host_folder(path, pattern, host_path_list);
      if (result != 0) return result;
    } else if (match_wildcard(path, pattern) == 1) {
      host_path_list.push_back(std::move(path));
    }
  }
  return 0;
}

std::vector<std::string> build_file_list(const std::string& argument) {
  if (argument.find('*') == std::string::npos) return {argument};

  std::string pattern = collapse_star_runs(argument);
  std::vector<std::string> list;
  if (scan_host_folder(wildcard_search_folder(pattern), pattern, list) != 0) list.clear();
  return list;
}
