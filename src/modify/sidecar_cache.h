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
  // `name` (letter case ignored) to the record, as read_sidecar_entry does.
  // 1 when there was such a line, 0 otherwise.
  int apply_entry(const std::string& sidecar_path, const std::string& name, file_contents& contents);

 private:
  struct sidecar_lines {
    std::vector<std::string> lines;
    std::unordered_map<std::string, size_t> first_line_by_key;  // case-folded key
  };
  const sidecar_lines& lines_of(const std::string& sidecar_path);

  std::unordered_map<std::string, sidecar_lines> sidecars_;
};
