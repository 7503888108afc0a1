// The fields of SETFILEINFO as typed, in the form of the sidecar's lines:
// items separated by ',', each a key in any letter case and its value in
// parentheses:
//   Type(06) or Type(BIN)      the file type, a number or a listing's name
//   AuxType(0803)              the auxiliary type, hexadecimal
//   Access(C3)                 the whole access byte, hexadecimal
//   Access(locked)             write, rename and destroy forbidden, the rest kept
//   Access(unlocked)           read, write, rename and destroy allowed, the rest kept
//   Created(2024-03-12T10:30)  the creation date and time (a blank or a 'T'
//   Modified(2024-03-12)       between them; a date alone is at 00:00)
//   ProDOSName(Hello.System)   the letter case of the name, the same letters
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "prodos/name_rules.h"
#include "support/status.h"

// The access bits a lock clears and an unlock sets (destroy, rename, write),
// and the read bit an unlock sets too.
inline constexpr uint8_t access_destroy_rename_write = 0xC2;
inline constexpr uint8_t access_read = 0x01;

enum class access_change { none, whole_byte, lock, unlock };

struct file_info_change {
  std::optional<uint8_t> file_type;
  std::optional<uint16_t> aux_type;
  access_change access = access_change::none;
  uint8_t access_byte = 0;  // for access_change::whole_byte
  std::optional<prodos_date_time> creation;
  std::optional<prodos_date_time> modification;
  std::optional<std::string> name_case;

  // The access byte of an entry whose byte is `before` after the change.
  uint8_t access_after(uint8_t before) const;
  // Whether it sets a field that only a file has (its types).
  bool sets_file_types() const { return file_type.has_value() || aux_type.has_value(); }
};

// The change the fields name; refused with one message naming the first item
// that does not parse, or when no item is given.
result<file_info_change> parse_file_info_fields(std::string_view fields);

// The date and time of "2024-03-12T10:30", "2024-03-12 10:30" or "2024-03-12"
// (years 1970 to 2069, the ones a ProDOS date word tells apart); nothing for
// another text or a day the month does not have.
std::optional<prodos_date_time> parse_prodos_moment(std::string_view text);
