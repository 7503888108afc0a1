#include "extract/sidecar_lookup.h"

#include <cstdio>
#include <optional>

#include "extract/unique_lines.h"
#include "support/text_compare.h"

namespace {

// One hexadecimal field as "%02lX" or "%04lX" converts it; empty when the value
// has another length or does not begin with a digit the conversion takes.
std::optional<unsigned long> hex_field(const std::string& value, size_t length, const char* format) {
  if (value.size() != length) return std::nullopt;
  unsigned long number = 0;
  if (std::sscanf(value.c_str(), format, &number) != 1) return std::nullopt;
  return number;
}

// All 18 bytes of a Finder information entry, or nothing when one pair fails.
std::optional<finder_info> finder_info_field(const std::string& value) {
  finder_info info{};
  if (value.size() != info.size() * 2) return std::nullopt;
  for (size_t i = 0; i < info.size(); ++i) {
    std::optional<unsigned long> byte = hex_field(value.substr(i * 2, 2), 2, "%02lX");
    if (!byte) return std::nullopt;
    info[i] = static_cast<uint8_t>(*byte);
  }
  return info;
}

// true when the line gave the field.
template <typename Field>
bool apply_hex(std::string_view line, const char* key, size_t length, Field& field) {
  const char* format = length == 4 ? "%04lX" : "%02lX";
  std::optional<unsigned long> number = hex_field(get_sidecar_value(line, key), length, format);
  if (number) field = static_cast<Field>(*number);
  return number.has_value();
}

void apply_finder_info(std::string_view line, const char* key, finder_info& field) {
  if (std::optional<finder_info> info = finder_info_field(get_sidecar_value(line, key))) field = *info;
}

}  // namespace

std::string get_sidecar_value(std::string_view line, std::string_view key) {
  if (line.size() < key.size() + 2) return {};
  for (size_t i = 1; i + key.size() + 1 <= line.size(); ++i) {
    bool after_separator = line[i - 1] == '=' || line[i - 1] == ',';
    if (!after_separator || line[i + key.size()] != '(') continue;
    if (compare_prefix_nocase(line.substr(i), key, key.size()) != 0) continue;
    size_t open = i + key.size();
    size_t close = line.find(')', open + 1);
    if (close == std::string_view::npos) return {};
    return std::string(line.substr(open + 1, std::min(close - open - 1, longest_sidecar_value)));
  }
  return {};
}

std::optional<std::string_view> sidecar_line_key(std::string_view line) {
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return line.substr(0, equals);
}

void apply_sidecar_line(std::string_view line, file_contents& contents) {
  apply_hex(line, "Type", 2, contents.file_type);
  apply_hex(line, "AuxType", 4, contents.file_aux_type);
  bool has_version_created = apply_hex(line, "VersionCreate", 2, contents.version_created);
  bool has_min_version = apply_hex(line, "MinVersion", 2, contents.min_version);
  if (has_version_created || has_min_version) contents.has_version_bytes = true;
  apply_hex(line, "Access", 2, contents.access);
  apply_finder_info(line, "FolderInfo1", contents.folder_info1);
  apply_finder_info(line, "FolderInfo2", contents.folder_info2);
}

int read_sidecar_entry(const std::string& sidecar, const std::string& name, file_contents& contents) {
  std::optional<std::vector<std::string>> lines = read_unique_lines(sidecar);
  if (!lines) return 0;
  for (const std::string& line : *lines) {
    std::optional<std::string_view> key = sidecar_line_key(line);
    if (!key || !equals_nocase(*key, name)) continue;
    apply_sidecar_line(line, contents);
    return 1;
  }
  return 0;
}
