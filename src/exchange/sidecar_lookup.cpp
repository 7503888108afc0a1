#include "exchange/sidecar_lookup.h"

#include <algorithm>
#include <optional>

#include "exchange/recorded_dates.h"
#include "exchange/sidecar_update.h"
#include "exchange/unique_lines.h"
#include "support/hex_text.h"
#include "support/text_compare.h"

namespace {

// The fields of a line, each "Key(digits)" with this many hexadecimal digits.
enum class sidecar_field {
  type,
  aux_type,
  version_created,
  min_version,
  access,
  folder_info1,
  folder_info2,
  created,
  modified
};

struct sidecar_field_rule {
  const char* key;
  size_t digits;
  sidecar_field field;
};

const sidecar_field_rule field_rules[] = {
    {"Type", 2, sidecar_field::type},
    {"AuxType", 4, sidecar_field::aux_type},
    {"VersionCreate", 2, sidecar_field::version_created},
    {"MinVersion", 2, sidecar_field::min_version},
    {"Access", 2, sidecar_field::access},
    {"FolderInfo1", 36, sidecar_field::folder_info1},
    {"FolderInfo2", 36, sidecar_field::folder_info2},
    {created_field, recorded_date_digits, sidecar_field::created},
    {modified_field, recorded_date_digits, sidecar_field::modified},
};

// A date word, then its time word.
prodos_date_time recorded_moment(const std::vector<uint8_t>& bytes) {
  return {static_cast<uint16_t>(bytes[0] << 8 | bytes[1]), static_cast<uint16_t>(bytes[2] << 8 | bytes[3])};
}

const sidecar_field_rule* rule_of(std::string_view key) {
  for (const sidecar_field_rule& rule : field_rules)
    if (equals_nocase(key, rule.key)) return &rule;
  return nullptr;
}

void set_field(sidecar_field field, const std::vector<uint8_t>& bytes, file_contents& contents) {
  switch (field) {
    case sidecar_field::type: contents.file_type = bytes[0]; break;
    case sidecar_field::aux_type: contents.file_aux_type = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); break;
    case sidecar_field::version_created:
      contents.version_created = bytes[0];
      contents.has_version_bytes = true;
      break;
    case sidecar_field::min_version:
      contents.min_version = bytes[0];
      contents.has_version_bytes = true;
      break;
    case sidecar_field::access: contents.access = bytes[0]; break;
    case sidecar_field::folder_info1: std::copy(bytes.begin(), bytes.end(), contents.folder_info1.begin()); break;
    case sidecar_field::folder_info2: std::copy(bytes.begin(), bytes.end(), contents.folder_info2.begin()); break;
    case sidecar_field::created: contents.recorded_creation = recorded_moment(bytes); break;
    case sidecar_field::modified: contents.recorded_modification = recorded_moment(bytes); break;
  }
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Sets the record's field from one "Key(digits)" item; false when the item is
// no such field of a known key with the right number of digits.
bool apply_item(std::string_view item, file_contents& contents, std::vector<sidecar_field>& seen) {
  size_t open = item.find('(');
  if (open == std::string_view::npos || item.back() != ')') return false;
  // The ProDOS name of a file whose host name differs is no field of the
  // record: the add reads it from the line on its own (sidecar_cache).
  if (equals_nocase(item.substr(0, open), prodos_name_field)) return true;
  const sidecar_field_rule* rule = rule_of(item.substr(0, open));
  if (rule == nullptr) return false;
  std::string_view digits = item.substr(open + 1, item.size() - open - 2);
  if (digits.size() != rule->digits) return false;
  std::optional<std::vector<uint8_t>> bytes = hex_bytes(digits);
  if (!bytes) return false;
  // The first of two items of one key wins, as a reader that searches the line finds it.
  if (std::find(seen.begin(), seen.end(), rule->field) != seen.end()) return true;
  seen.push_back(rule->field);
  set_field(rule->field, *bytes, contents);
  return true;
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

std::vector<std::string> apply_sidecar_line(std::string_view line, file_contents& contents) {
  std::vector<std::string> invalid_items;
  std::optional<std::string_view> key = sidecar_line_key(line);
  if (!key) return invalid_items;
  std::string_view rest = line.substr(key->size() + 1);
  std::vector<sidecar_field> seen;
  // No value holds a ',': the items are the pieces between the commas.
  while (true) {
    size_t comma = rest.find(',');
    std::string_view item = trim_blanks(rest.substr(0, comma));
    if (!item.empty() && !apply_item(item, contents, seen)) invalid_items.emplace_back(item);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return invalid_items;
}

int read_sidecar_entry(const std::string& sidecar, const std::string& name, file_contents& contents) {
  std::optional<std::vector<std::string>> lines = read_unique_lines(sidecar);
  if (!lines) return 0;
  for (const std::string& line : *lines) {
    std::optional<std::string_view> key = sidecar_line_key(line);
    if (!key || !equals_nocase(*key, name)) continue;
    (void)apply_sidecar_line(line, contents);
    return 1;
  }
  return 0;
}
