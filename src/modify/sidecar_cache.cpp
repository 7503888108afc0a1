#include "modify/sidecar_cache.h"

#include "extract/sidecar_lookup.h"
#include "extract/unique_lines.h"
#include "support/text_compare.h"

const sidecar_cache::sidecar_lines& sidecar_cache::lines_of(const std::string& sidecar_path) {
  auto found = sidecars_.find(sidecar_path);
  if (found != sidecars_.end()) return found->second;
  sidecar_lines read;
  if (std::optional<std::vector<std::string>> lines = read_unique_lines(sidecar_path)) read.lines = std::move(*lines);
  for (size_t i = 0; i < read.lines.size(); ++i)
    if (std::optional<std::string_view> key = sidecar_line_key(read.lines[i]))
      read.first_line_by_key.emplace(nocase_key(*key), i);  // keeps the first line of a key
  return sidecars_.emplace(sidecar_path, std::move(read)).first->second;
}

sidecar_cache::entry_match sidecar_cache::apply_entry(const std::string& sidecar_path, const std::string& name,
                                                      file_contents& contents) {
  const sidecar_lines& sidecar = lines_of(sidecar_path);
  auto found = sidecar.first_line_by_key.find(nocase_key(name));
  if (found == sidecar.first_line_by_key.end()) return {};
  return {true, apply_sidecar_line(sidecar.lines[found->second], contents)};
}
