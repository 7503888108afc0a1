#include "exchange/sidecar_cache.h"

#include "exchange/sidecar_lookup.h"
#include "exchange/sidecar_update.h"
#include "exchange/unique_lines.h"
#include "prodos/name_rules.h"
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

const std::string* sidecar_cache::line_of(const std::string& sidecar_path, const std::string& key) {
  const sidecar_lines& sidecar = lines_of(sidecar_path);
  auto found = sidecar.first_line_by_key.find(nocase_key(key));
  return found == sidecar.first_line_by_key.end() ? nullptr : &sidecar.lines[found->second];
}

sidecar_cache::entry_match sidecar_cache::apply_entry(const std::string& sidecar_path, const std::string& name,
                                                      file_contents& contents) {
  const std::string* line = line_of(sidecar_path, name);
  if (line == nullptr) return {};
  return {true, apply_sidecar_line(*line, contents)};
}

bool sidecar_cache::has_line(const std::string& sidecar_path, const std::string& key) {
  return line_of(sidecar_path, key) != nullptr;
}

std::optional<std::string> sidecar_cache::prodos_name_of(const std::string& sidecar_path, const std::string& key) {
  const std::string* line = line_of(sidecar_path, key);
  if (line == nullptr) return std::nullopt;
  std::string name = get_sidecar_value(*line, prodos_name_field);
  if (!is_valid_prodos_name(name)) return std::nullopt;
  return name;
}
