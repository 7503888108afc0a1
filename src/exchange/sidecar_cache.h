// The sidecars of the host folders that an add reads files from, each read once
// however many of its files are added: ADDFOLDER of a folder of a thousand files
// reads its "_FileInformation.txt" once, not a thousand times.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "prodos/file_contents.h"

class sidecar_cache {
 public:
  // Applies the first line of the sidecar at `sidecar_path` whose key equals
  // `name` (letter case ignored) to the record, as apply_sidecar_line does.
  struct entry_match {
    bool found = false;                      // the sidecar has a line for the name
    std::vector<std::string> invalid_items;  // the line's items that do not parse
  };
  entry_match apply_entry(const std::string& sidecar_path, const std::string& name, file_contents& contents);

  // Whether the sidecar has a line whose key is `key` (letter case ignored).
  bool has_line(const std::string& sidecar_path, const std::string& key);

  // The ProDOS name that the line of `key` records for a file or folder whose
  // host name is not its ProDOS name (see sidecar_update.h); nothing when there
  // is no such line or it records no valid name.
  std::optional<std::string> prodos_name_of(const std::string& sidecar_path, const std::string& key);

 private:
  struct sidecar_lines {
    std::vector<std::string> lines;
    std::unordered_map<std::string, size_t> first_line_by_key;  // case-folded key
  };
  const sidecar_lines& lines_of(const std::string& sidecar_path);
  // The first line of the key, or nullptr.
  const std::string* line_of(const std::string& sidecar_path, const std::string& key);

  std::unordered_map<std::string, sidecar_lines> sidecars_;
};
