#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "prodos/entry_decoding.h"
#include "support/line_builder.h"

TEST(EntryDecoding, NameCase) {
  struct name_case {
    uint16_t word;
    const char* shown;
  };
  const name_case cases[] = {
      {0xFF80, "read.me"}, {0xF7FF, "reaD.me"}, {0x7FFF, "READ.ME"}, {0x0000, "READ.ME"}, {0x8000, "READ.ME"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(apply_name_case("READ.ME", c.word), c.shown) << std::hex << c.word;
    line_builder line;
    append_name_case(line.text('|'), "READ.ME", c.word);
    EXPECT_EQ(line.str(), std::string("|") + c.shown) << std::hex << c.word;
  }
  EXPECT_EQ(apply_name_case("A1.B2", 0xFFFF), "a1.b2");  // digits and dots stay
  // Fifteen letters, the last one's flag in the lowest bit.
  line_builder longest;
  append_name_case(longest, "ABCDEFGHIJKLMNO", 0x8001);
  EXPECT_EQ(longest.str(), "ABCDEFGHIJKLMNo");
  EXPECT_EQ(apply_name_case("ABCDEFGHIJKLMNO", 0xC000), "aBCDEFGHIJKLMNO");
}

TEST(EntryDecoding, DatesAndTimes) {
  struct date_case {
    uint16_t word;
    const char* text;
  };
  const date_case dates[] = {
      {0x0000, "00-\?\?\?-2000"},
      {static_cast<uint16_t>((90 << 9) | (1 << 5) | 1), "01-Jan-1990"},
      {static_cast<uint16_t>((23 << 9) | (12 << 5) | 31), "31-Dec-2023"},
      {static_cast<uint16_t>((69 << 9) | (6 << 5) | 15), "15-Jun-2069"},
      {static_cast<uint16_t>((70 << 9) | (6 << 5) | 15), "15-Jun-1970"},
      {static_cast<uint16_t>((100 << 9) | (1 << 5) | 1), "01-Jan-2000"},
      {static_cast<uint16_t>((5 << 9) | (13 << 5) | 1), "01-\?\?\?-2005"},
  };
  for (const auto& d : dates) EXPECT_EQ(prodos_date_text(decode_prodos_date(d.word)), d.text) << std::hex << d.word;
  prodos_date date = decode_prodos_date(0x306E);
  EXPECT_EQ(date.year, 24);
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.day, 14);
  EXPECT_EQ(prodos_time_text(decode_prodos_time((12 << 8) | 45)), "12:45");
  EXPECT_EQ(prodos_time_text(decode_prodos_time(0)), "00:00");
  EXPECT_EQ(prodos_time_text(decode_prodos_time(0xFFFF)), "31:63");  // other bits ignored
}

TEST(EntryDecoding, AccessLetters) {
  EXPECT_EQ(access_text(0xE3), "RWBND ");
  EXPECT_EQ(access_text(0xC3), "RW ND ");
  EXPECT_EQ(access_text(0x01), "R     ");
  EXPECT_EQ(access_text(0x00), "      ");
  EXPECT_EQ(access_text(0xFF), "RWBNDH");
}

TEST(EntryDecoding, TypeNames) {
  EXPECT_EQ(file_type_text(0x2C), "$2C");
  EXPECT_EQ(file_type_text(0xF9), "OS ");
  EXPECT_EQ(file_type_text(0x04), "TXT");
  EXPECT_EQ(file_type_text(0xFF), "SYS");
  EXPECT_EQ(file_type_text(0xB3), "S16");
  std::string long_text, short_text;
  storage_type_text(4, long_text, short_text);
  EXPECT_EQ(long_text, "Unkown value (04)");
  EXPECT_EQ(short_text, "?04?");
  storage_type_text(13, long_text, short_text);
  EXPECT_EQ(short_text, "Dir ");
  storage_type_text(15, long_text, short_text);
  EXPECT_EQ(long_text, "Reserved for Volume Directory Header entry");
  EXPECT_EQ(short_text, "    ");
  const std::pair<int, const char*> short_names[] = {{0, "Del "},  {1, "Seed"},  {2, "Sapl"},
                                                     {3, "Tree"},  {5, "Fork"},  {10, "?0A?"},
                                                     {12, "?0C?"}, {14, "    "}, {0x25, "Fork"}};
  for (const auto& [storage, name] : short_names) EXPECT_EQ(storage_type_short_name(storage), name) << storage;
  EXPECT_EQ(file_type_name(0x00), "UNK");
  EXPECT_EQ(file_type_name(0x03), "$03");
  EXPECT_EQ(file_type_name(0xFE), "REL");
}
