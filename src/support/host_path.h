// Which characters separate the folders of a host path. ProDOS paths always use
// '/' and are handled elsewhere; this is only about the host file system.
#pragma once

#include <string>
#include <string_view>

#ifdef _WIN32
inline constexpr char host_separator = '\\';
inline bool is_host_separator(char c) { return c == '\\' || c == '/'; }
#else
inline constexpr char host_separator = '/';
inline bool is_host_separator(char c) { return c == '/'; }
#endif

// `folder` followed by `name`, with one separator between them unless the folder
// is empty or already ends with one.
inline std::string join_host_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !is_host_separator(path.back()) && path.back() != '/') path += host_separator;
  path += name;
  return path;
}

// Position just after the last separator, or 0 when there is none.
inline size_t host_name_start(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i)
    if (is_host_separator(path[i - 1])) return i;
  return 0;
}
