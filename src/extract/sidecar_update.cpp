#include "extract/sidecar_update.h"

#include <cstdio>
#include <span>

#include "extract/safe_host_name.h"
#include "extract/unique_lines.h"
#include "prodos/entry.h"
#include "support/host_files.h"
#include "support/host_path.h"
#include "support/text_compare.h"

namespace {

std::string hex_digits(const finder_info& info) {
  std::string digits;
  char pair[3];
  for (uint8_t byte : info) {
    std::snprintf(pair, sizeof pair, "%02X", byte);
    digits += pair;
  }
  return digits;
}

// The text before the first '=', or nothing when the line has none.
bool line_key(const std::string& line, std::string& key) {
  size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  key = line.substr(0, equals);
  return true;
}

std::span<const uint8_t> as_bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string sidecar_path(const std::string& host_folder) {
  return join_host_path(host_folder, sidecar_file_name);
}

std::string sidecar_key(const file_descriptive_entry& entry) {
  return safe_host_name(entry.file_name_case);
}

std::string sidecar_line(const file_contents& contents) {
  const file_descriptive_entry& entry = *contents.source_entry;
  std::string info1 = hex_digits(contents.folder_info1);
  std::string info2 = hex_digits(contents.folder_info2);
  std::string key = sidecar_key(entry);
  const char* format =
      "%s=Type(%02X),AuxType(%04X),VersionCreate(%02X),MinVersion(%02X),Access(%02X),"
      "FolderInfo1(%s),FolderInfo2(%s)";
  int length = std::snprintf(nullptr, 0, format, key.c_str(), entry.file_type, entry.file_aux_type,
                             entry.version_created, entry.min_version, entry.access, info1.c_str(),
                             info2.c_str());
  std::string line(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(line.data(), line.size(), format, key.c_str(), entry.file_type, entry.file_aux_type,
                entry.version_created, entry.min_version, entry.access, info1.c_str(), info2.c_str());
  line.pop_back();
  return line;
}

void update_sidecar(const std::string& sidecar, const file_contents& contents) {
  std::string line = sidecar_line(contents);
  std::optional<std::vector<std::string>> old_lines = read_unique_lines(sidecar);
  if (!old_lines) {
    if (write_host_file(sidecar, as_bytes(line)) == host_write_ok)
      set_host_file_hidden(sidecar, host_file_hidden);
    return;
  }
  std::string key = sidecar_key(*contents.source_entry);
  std::string text;
  for (const std::string& old_line : *old_lines) {
    std::string old_key;
    if (!line_key(old_line, old_key) || equals_nocase(old_key, key)) continue;
    text += old_line;
    text += '\n';
  }
  text += line;
  text += '\n';
  set_host_file_hidden(sidecar, host_file_visible);
  if (write_host_text_file(sidecar, as_bytes(text)) != host_write_ok) return;
  set_host_file_hidden(sidecar, host_file_hidden);
}
