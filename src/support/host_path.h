// Which characters separate the folders of a host path, and where a host path's
// root ends. ProDOS paths always use '/' and are handled elsewhere; this is only
// about the host file system.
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

// Length of the part of `path` that names a root rather than a folder to
// create or a name: "/" on POSIX hosts; on Windows a drive ("C:" or "C:\"), a
// share ("\\server\share\") or the current drive's root ("\"). 0 for a
// relative path.
inline size_t host_root_length(std::string_view path) {
#ifdef _WIN32
  auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.size() >= 2 && is_letter(path[0]) && path[1] == ':')
    return path.size() >= 3 && is_host_separator(path[2]) ? 3 : 2;
  if (path.size() >= 2 && is_host_separator(path[0]) && is_host_separator(path[1])) {
    // \\server\share\ : the server and the share name belong to the root.
    size_t at = 2;
    for (int part = 0; part < 2; ++part) {
      while (at < path.size() && !is_host_separator(path[at])) ++at;
      if (at < path.size()) ++at;
    }
    return at;
  }
#endif
  return !path.empty() && is_host_separator(path.front()) ? 1 : 0;
}

// `folder` followed by `name`, with one separator between them unless the folder
// is empty, already ends with one or is a bare drive ("C:", the current folder
// of drive C).
inline std::string join_host_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  bool bare_drive = !path.empty() && path.back() == ':' && host_root_length(path) == path.size();
  if (!path.empty() && !is_host_separator(path.back()) && path.back() != '/' && !bare_drive) path += host_separator;
  path += name;
  return path;
}

// Position just after the last separator (or after a bare drive, "C:"), or 0
// when there is none.
inline size_t host_name_start(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i)
    if (is_host_separator(path[i - 1])) return i;
  size_t root = host_root_length(path);
  return root <= path.size() ? root : 0;
}
