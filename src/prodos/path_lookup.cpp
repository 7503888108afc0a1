#include "prodos/path_lookup.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "prodos/image.h"
#include "support/text_compare.h"

namespace {

struct path_component {
  std::string_view name;
  bool more_follows;  // a '/' comes after it, even if only empty components follow
};

std::vector<path_component> split_prodos_path(std::string_view path) {
  std::vector<path_component> components;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) components.push_back({path.substr(start, end - start), slash != std::string_view::npos});
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return components;
}

file_descriptive_entry* find_by_name(const entry_array& entries, std::string_view name) {
  for (file_descriptive_entry* entry : entries)
    if (equals_nocase(entry->file_name, name)) return entry;
  return nullptr;
}

status not_found(const char* message) { return status::failure(status_code::not_found, message); }

}  // namespace

result<file_descriptive_entry*> find_file_by_path(const prodos_image& image, const char* path) {
  if (path == nullptr) return not_found("  Error : Can't get file from Image.\n");
  std::vector<path_component> components = split_prodos_path(path);
  if (components.empty() || !equals_nocase(components[0].name, image.volume_header.volume_name))
    return not_found("  Error : Can't get file from Image, Wrong volume name.\n");
  file_descriptive_entry* found = nullptr;
  for (size_t i = 1; i < components.size(); ++i) {
    const path_component& component = components[i];
    const auto& folders = found ? found->child_folders() : image.root_folders;
    const auto& files = found ? found->child_files() : image.root_files;
    found = find_by_name(component.more_follows ? folders : files, component.name);
    if (found == nullptr)
      return not_found(i == 1 ? "  Error : Can't get file from Image, File not found.\n"
                              : "  Error : Can't get file from Image.\n");
  }
  if (found == nullptr) return not_found("  Error : Can't get file from Image.\n");
  if (found->storage_type == storage_subdirectory)
    return not_found("  Error : Can't get file from Image : Directory name.\n");
  return found;
}

result<file_descriptive_entry*> find_folder_by_path(const prodos_image& image, const char* path) {
  if (path == nullptr) return not_found("  Error : Can't get folder from Image.\n");
  std::vector<path_component> components = split_prodos_path(path);
  if (components.empty() || !equals_nocase(components[0].name, image.volume_header.volume_name))
    return not_found("  Error : Can't get folder from Image, Wrong volume name.\n");
  file_descriptive_entry* found = nullptr;
  for (size_t i = 1; i < components.size(); ++i) {
    found = find_by_name(found ? found->child_folders() : image.root_folders, components[i].name);
    if (found == nullptr)
      return not_found(i == 1 ? "  Error : Can't get folder from Image, Folder not found.\n"
                              : "  Error : Can't get folder from Image.\n");
  }
  if (found == nullptr) return not_found("  Error : Can't get folder from Image.\n");
  return found;
}
