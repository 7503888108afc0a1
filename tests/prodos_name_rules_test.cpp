// Names as the user types them, their stored form and lower-case flags word, and
// the ProDOS date and time words, read back through the decoder.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "prodos/entry_decoding.h"
#include "prodos/name_rules.h"
#include "support/test_support.h"

// A name has one to fifteen characters: a letter first, then letters, digits or periods. A period
// may come last, as in "A.", but a digit or a period is refused in first place.
TEST(ProdosNameRules, ValidNames) {
  struct name_case {
    std::string name;
    int valid;
  };
  const name_case cases[] = {
      {"A", 1},
      {"ABCDEFGHIJKLMNO", 1},  // fifteen letters
      {"abcdefghijklmno", 1},
      {"A.B", 1},
      {"A1", 1},
      {"A.", 1},
      {"Read.Me.2", 1},
      {"", 0},
      {"ABCDEFGHIJKLMNOP", 0},  // sixteen letters
      {"1DISK", 0},
      {".DISK", 0},
      {"MY DISK", 0},
      {"MY-DISK", 0},
      {"MY_DISK", 0},
      {"MY/DISK", 0},
      {"THING#B3", 0},
      {"TAB\tNAME", 0},
      {std::string("CAF") + static_cast<char>(0xC9), 0},
      {std::string("A") + static_cast<char>(0x80), 0},
  };
  for (const name_case& c : cases) EXPECT_EQ(is_valid_prodos_name(c.name), c.valid) << "'" << c.name << "'";
}

// Bit 15 is set even when no letter is lower case, as for "ABC". Bit 14 belongs to the first
// character and bit 0 to the fifteenth. "Hello" sets bits 13 to 10 for "ello", 0x3C00, and with
// 0x8000 that gives 0xBC00. Digits and periods leave their bit clear.
TEST(ProdosNameRules, StoredNameAndLowerCaseFlags) {
  struct case_word {
    std::string typed;
    std::string stored;
    uint16_t flags;
    std::string shown;  // what the decoder restores from the stored name and flags
  };
  const case_word cases[] = {
      {"Hello", "HELLO", 0xBC00, "Hello"},
      {"ABC", "ABC", 0x8000, "ABC"},
      {"abc", "ABC", 0xF000, "abc"},
      {"MyDisk", "MYDISK", 0xAE00, "MyDisk"},
      {"read.me", "READ.ME", 0xFB00, "read.me"},
      {"a1.b2", "A1.B2", 0xC800, "a1.b2"},
      {"abcdefghijklmno", "ABCDEFGHIJKLMNO", 0xFFFF, "abcdefghijklmno"},
      {"ABCDEFGHIJKLMNo", "ABCDEFGHIJKLMNO", 0x8001, "ABCDEFGHIJKLMNo"},
  };
  for (const case_word& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(stored_prodos_name(c.typed), c.stored);
    EXPECT_EQ(encode_name_case(c.typed), c.flags);
    // Decodes the table's own words, not the results of the two calls above, so an encoding error
    // does not show up here as a decoding one.
    EXPECT_EQ(apply_name_case(c.stored, c.flags), c.shown);
  }
  // Characters past the fifteenth set no bit (such names are refused anyway).
  EXPECT_EQ(encode_name_case("AAAAAAAAAAAAAAAb"), 0x8000);
}

// The year value starts at bit 9, the month at bit 5 and the day at bit 0: 14 March 2024 is 24 *
// 512 + 3 * 32 + 14 = 0x306E. Year values 70 to 100 mean 1970 to 2000, and 1 to 69 mean 2001 to
// 2069.
TEST(ProdosNameRules, DateWords) {
  struct date_case {
    int day, month, year;
    uint16_t word;
    std::string text;
  };
  const date_case cases[] = {
      {14, 3, 2024, 0x306E, "14-Mar-2024"},  {31, 12, 1999, 0xC79F, "31-Dec-1999"},  // year value 99
      {1, 1, 2000, 0xC821, "01-Jan-2000"},                                           // year value 100, not 0
      {1, 1, 2001, 0x0221, "01-Jan-2001"},                                           // year value 1
      {31, 12, 2023, 0x2F9F, "31-Dec-2023"}, {1, 1, 1990, 0xB421, "01-Jan-1990"},
      {1, 1, 1970, 0x8C21, "01-Jan-1970"},   {31, 12, 2069, 0x8B9F, "31-Dec-2069"},
  };
  for (const date_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(pack_prodos_date(c.day, c.month, c.year), c.word);
    EXPECT_EQ(prodos_date_text(decode_prodos_date(c.word)), c.text);
  }
}

// The hour is the high byte and the minute the low one: 13:45 gives 0x0D and 0x2D.
TEST(ProdosNameRules, TimeWords) {
  struct time_case {
    int minute, hour;
    uint16_t word;
    std::string text;
  };
  const time_case cases[] = {
      {45, 13, 0x0D2D, "13:45"},
      {59, 23, 0x173B, "23:59"},
      {0, 0, 0x0000, "00:00"},
      {45, 12, 0x0C2D, "12:45"},
  };
  for (const time_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(pack_prodos_time(c.minute, c.hour), c.word);
    EXPECT_EQ(prodos_time_text(decode_prodos_time(c.word)), c.text);
  }
}

TEST(ProdosNameRules, CurrentDateTimeIsTheLocalClock) {
  auto local_words = [] {
    std::time_t now = std::time(nullptr);
    std::tm local = test_support::local_calendar(now);
    return prodos_date_time{pack_prodos_date(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900),
                            pack_prodos_time(local.tm_min, local.tm_hour)};
  };
  // The minute may change while the test runs, so the clock is read on both sides of the call and
  // a match with either reading passes.
  prodos_date_time before = local_words();
  prodos_date_time current = current_prodos_date_time();
  prodos_date_time after = local_words();
  // Date and time must match the same reading: at midnight, a new date paired with the old time
  // would be wrong.
  bool matches_before = current.date_word == before.date_word && current.time_word == before.time_word;
  bool matches_after = current.date_word == after.date_word && current.time_word == after.time_word;
  EXPECT_TRUE(matches_before || matches_after) << std::hex << current.date_word << " " << current.time_word;
}
