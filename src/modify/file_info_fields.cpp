#include "modify/file_info_fields.h"

#include <vector>

#include "prodos/entry_decoding.h"
#include "prodos/type_words.h"
#include "support/hex_text.h"
#include "support/text_compare.h"

namespace {

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Exactly `count` decimal digits at `at`; -1 otherwise.
int decimal_at(std::string_view text, size_t at, size_t count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::optional<uint8_t> access_byte_of(std::string_view value) {
  if (value.size() != 2) return std::nullopt;
  std::optional<std::vector<uint8_t>> bytes = hex_bytes(value);
  if (!bytes) return std::nullopt;
  return (*bytes)[0];
}

// Sets the change's field from one "Key(value)" item; false when the item is
// none that parses.
bool apply_item(std::string_view item, file_info_change& change) {
  size_t open = item.find('(');
  if (open == std::string_view::npos || item.back() != ')') return false;
  std::string_view key = trim_blanks(item.substr(0, open));
  std::string_view value = trim_blanks(item.substr(open + 1, item.size() - open - 2));
  if (equals_nocase(key, "Type")) {
    change.file_type = parse_file_type_word(value);
    return change.file_type.has_value();
  }
  if (equals_nocase(key, "AuxType")) {
    change.aux_type = parse_aux_type_word(value);
    return change.aux_type.has_value();
  }
  if (equals_nocase(key, "Access")) {
    if (equals_nocase(value, "locked")) {
      change.access = access_change::lock;
      return true;
    }
    if (equals_nocase(value, "unlocked")) {
      change.access = access_change::unlock;
      return true;
    }
    std::optional<uint8_t> byte = access_byte_of(value);
    if (!byte) return false;
    change.access = access_change::whole_byte;
    change.access_byte = *byte;
    return true;
  }
  if (equals_nocase(key, "Created") || equals_nocase(key, "Modified")) {
    std::optional<prodos_date_time> moment = parse_prodos_moment(value);
    if (!moment) return false;
    (equals_nocase(key, "Created") ? change.creation : change.modification) = moment;
    return true;
  }
  if (equals_nocase(key, "ProDOSName")) {
    if (!is_valid_prodos_name(std::string(value))) return false;
    change.name_case = std::string(value);
    return true;
  }
  return false;
}

}  // namespace

uint8_t file_info_change::access_after(uint8_t before) const {
  switch (access) {
    case access_change::none: return before;
    case access_change::whole_byte: return access_byte;
    case access_change::lock: return static_cast<uint8_t>(before & ~access_destroy_rename_write);
    case access_change::unlock: return static_cast<uint8_t>(before | access_destroy_rename_write | access_read);
  }
  return before;
}

std::optional<prodos_date_time> parse_prodos_moment(std::string_view text) {
  // yyyy-mm-dd, then [T or blank]hh:mm
  if (text.size() != 10 && text.size() != 16) return std::nullopt;
  int year = decimal_at(text, 0, 4);
  int month = decimal_at(text, 5, 2);
  int day = decimal_at(text, 8, 2);
  if (year < 0 || month < 0 || day < 0 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int hour = 0;
  int minute = 0;
  if (text.size() == 16) {
    if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') return std::nullopt;
    hour = decimal_at(text, 11, 2);
    minute = decimal_at(text, 14, 2);
    if (hour < 0 || minute < 0 || text[13] != ':') return std::nullopt;
  }
  // Checked before packing: the words keep only their low bits.
  if (year < 1970 || year > 2069 || month > 12 || day > 31 || hour > 23 || minute > 59) return std::nullopt;
  prodos_date_time moment{pack_prodos_date(day, month, year), pack_prodos_time(minute, hour)};
  if (!is_calendar_moment(decode_prodos_date(moment.date_word), decode_prodos_time(moment.time_word)))
    return std::nullopt;
  return moment;
}

result<file_info_change> parse_file_info_fields(std::string_view fields) {
  file_info_change change;
  bool any = false;
  std::string_view rest = fields;
  // No value holds a ',': the items are the pieces between the commas.
  while (true) {
    size_t comma = rest.find(',');
    std::string_view item = trim_blanks(rest.substr(0, comma));
    if (!item.empty()) {
      if (!apply_item(item, change))
        return status::failure_formatted(status_code::refused, "  Error : Invalid field '%.*s'.\n",
                                         static_cast<int>(item.size()), item.data());
      any = true;
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (!any)
    return status::failure_formatted(status_code::refused, "  Error : No field to set in '%.*s'.\n",
                                     static_cast<int>(fields.size()), fields.data());
  return change;
}
