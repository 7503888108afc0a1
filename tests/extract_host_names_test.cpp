// Host names of extracted files: the safe form of image names, the numbers that
// tell apart names that meet, and the type suffix.
#include <gtest/gtest.h>

#include "exchange/distinct_host_names.h"
#include "exchange/safe_host_name.h"
#include "exchange/type_suffix.h"
#include "support/test_support.h"

using namespace std::string_literals;

TEST(SafeHostName, KeepsValidNamesAndDefusesEverythingElse) {
  struct name_case {
    std::string image_name;
    std::string host_name;
  };
  const name_case cases[] = {
      {"READ.ME", "READ.ME"},
      {"Read.Me", "Read.Me"},
      {"A1.B2.C3", "A1.B2.C3"},
      {".HIDDEN", ".HIDDEN"},  // not only dots: stays inside its folder
      {"", "_"},
      {"../ETC", ".._ETC"},
      {"A/B", "A_B"},
      {"/", "_"},
      {"A\\B", "A_B"},
      {"A\0B"s, "A_B"},
      {"\x01\x1F\x7F", "___"},
      {"\xC1\xFF", "__"},
      {"A B#C=D,E", "A_B_C_D_E"},
  };
  for (const name_case& c : cases) EXPECT_EQ(safe_host_name(c.image_name), c.host_name) << c.image_name;
}

// Names made only of dots get a '_' in front on every host. Windows strips dots
// that end a name and opens a device for CON, NUL, COM1...
// whatever their extension; POSIX hosts keep all of these names as they are.
TEST(SafeHostName, AvoidsNamesThatWindowsTreatsAsDevicesOrShortens) {
  struct name_case {
    std::string image_name;
    std::string posix_name;
    std::string windows_name;
  };
  const name_case cases[] = {
      {"CON", "CON", "_CON"},
      {"con.s", "con.s", "_con.s"},
      {"Nul", "Nul", "_Nul"},
      {"PRN.TXT.BAK", "PRN.TXT.BAK", "_PRN.TXT.BAK"},
      {"AUX", "AUX", "_AUX"},
      {"COM1", "COM1", "_COM1"},
      {"LPT9.X", "LPT9.X", "_LPT9.X"},
      {"COM0", "COM0", "COM0"},
      {"COM10", "COM10", "COM10"},
      {"CONSOLE", "CONSOLE", "CONSOLE"},
      {"A.CON", "A.CON", "A.CON"},
      {"A.", "A.", "A_"},
      {"A..", "A..", "A__"},
      {".", "_.", "__"},
      {"..", "_..", "___"},
      {"...", "_...", "____"},
      {"NUL.", "NUL.", "NUL_"},  // no longer a device once the dot is gone
  };
  for (const name_case& c : cases)
    EXPECT_EQ(safe_host_name(c.image_name), test_support::on_windows ? c.windows_name : c.posix_name) << c.image_name;
}

TEST(TypeSuffix, TextHasTwoAndFourUpperCaseDigits) {
  EXPECT_EQ(type_suffix_text(0x04, 0x0000), "#040000");
  EXPECT_EQ(type_suffix_text(0xB3, 0x0000), "#B30000");
  EXPECT_EQ(type_suffix_text(0xFF, 0x2000), "#FF2000");
  EXPECT_EQ(type_suffix_text(0x00, 0xABCD), "#00ABCD");
}

TEST(TypeSuffix, SplitTakesExactlySixCharactersAfterTheFirstMark) {
  struct split_case {
    std::string host_name;
    std::string name;
    std::string suffix;
    bool has_suffix;
  };
  const split_case cases[] = {
      {"READ.ME#040000", "READ.ME", "040000", true},
      {"THING.S16#B30000", "THING.S16", "B30000", true},
      {"Data#ZZ0000", "Data", "ZZ0000", true},  // cut whatever the six characters are
      {"Notes#06", "Notes#06", "", false},
      {"Notes#0600000", "Notes#0600000", "", false},
      {"NoSuffix", "NoSuffix", "", false},
      {"A#B#C#0400", "A#B#C#0400", "", false},  // the first '#' decides
      {"A#12345#", "A", "12345#", true},
      {"#040000", "", "040000", true},
  };
  for (const split_case& c : cases) {
    type_suffix_split split = split_type_suffix(c.host_name);
    EXPECT_EQ(split.name, c.name) << c.host_name;
    EXPECT_EQ(split.suffix, c.suffix) << c.host_name;
    EXPECT_EQ(split.has_suffix, c.has_suffix) << c.host_name;
  }
}

TEST(TypeSuffix, ParseConvertsBothFieldsOrChangesNothing) {
  struct parse_case {
    std::string suffix;
    bool converted;
    uint8_t file_type;
    uint16_t aux_type;
  };
  const parse_case cases[] = {
      {"040000", true, 0x04, 0x0000},
      {"B30000", true, 0xB3, 0x0000},
      {"fc0801", true, 0xFC, 0x0801},
      {"FF2000", true, 0xFF, 0x2000},
      {"ZZ0000", false, 0x77, 0x7777},
      {"04ZZZZ", false, 0x77, 0x7777},
      {"0Z0000", false, 0x77, 0x7777},  // the type stops at Z and the aux type has nothing
      {"", false, 0x77, 0x7777},
      // Only the six digits: no blanks, sign or early end that sscanf would pass.
      {"04 123", false, 0x77, 0x7777},
      {" 40000", false, 0x77, 0x7777},
      {"+40000", false, 0x77, 0x7777},
      {"0400-1", false, 0x77, 0x7777},
      {"04000", false, 0x77, 0x7777},
      {"0400000", false, 0x77, 0x7777},
  };
  for (const parse_case& c : cases) {
    uint8_t file_type = 0x77;
    uint16_t aux_type = 0x7777;
    EXPECT_EQ(parse_type_suffix(c.suffix, file_type, aux_type), c.converted) << c.suffix;
    EXPECT_EQ(file_type, c.file_type) << c.suffix;
    EXPECT_EQ(aux_type, c.aux_type) << c.suffix;
  }
}

// A name met again, whatever its letter case, gets the first number that no
// name given out before has; a numbered name can itself be met again.
TEST(DistinctHostNames, SecondAndLaterNamesGetTheFirstFreeNumber) {
  distinct_host_names names;
  const std::pair<std::string, std::string> claims[] = {
      {"README", "README"}, {"readme", "readme_2"}, {"ReadMe", "ReadMe_3"}, {"readme_3", "readme_3_2"},
      {"A_B", "A_B"},       {"A_B_2", "A_B_2"},     {"a_b", "a_b_3"},       {"README", "README_4"},
  };
  for (const auto& [wanted, given] : claims) EXPECT_EQ(names.claim(wanted), given) << wanted;
}
