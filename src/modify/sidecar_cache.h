// The sidecars of the host folders that an add reads files from, each read once
// however many of its files are added: ADDFOLDER of a folder of a thousand files
// reads its "_FileInformation.txt" once, not a thousand times.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "prodos/file_contents.h"

class sidecar_cache {
 public:
  // Applies the first line of the sidecar at `sidecar_path` whose key equals
  // `name` (letter case ignored) to the record, as apply_sidecar_line does.
  struct entry_match {
    bool found = false;                       // the sidecar has a line for the name
    std::vector<std::string> invalid_items;   // the line's items that do not parse
  };
  entry_match apply_entry(const std::string& sidecar_path, const std::string& name, file_contents& contents);

 private:
  struct sidecar_lines {
    std::vector<std::string> lines;
    std::unordered_map<std::string, size_t> first_line_by_key;  // case-folded key
  };
  const sidecar_lines& lines_of(const std::string& sidecar_path);

  std::unordered_map<std::string, sidecar_lines> sidecars_;
};
