#include "support/line_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string printed(const char* pattern, long long value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, value);
  return buffer;
}

// Each column kind laid out as printf lays out the pattern it stands for,
// negative values (damaged entries give some) and overflowing widths included.
TEST(LineBuilder, ColumnsMatchPrintf) {
  const long long values[] = {0, 7, -7, 42, -42, 1234567, -1234567, 12345678, 2147483647, -2147483648LL};
  for (long long value : values) {
    EXPECT_EQ(line_builder().number(value, 7).str(), printed("%7lld", value)) << value;
    EXPECT_EQ(line_builder().number(value, 4, '0').str(), printed("%04lld", value)) << value;
    EXPECT_EQ(line_builder().number(value).str(), printed("%lld", value)) << value;
  }
  const unsigned hex_values[] = {0, 0xA, 0x2F0, 0xFFFF, 0x12345};
  for (unsigned value : hex_values) EXPECT_EQ(line_builder().hex(value, 4).str(), printed("%04llX", value)) << value;
}

TEST(LineBuilder, TextRightAlignmentAndPadding) {
  line_builder line;
  line.text("ab").pad_to(5).text('|').right("xy", 4).text('|').right("toolong", 3).pad_to(2);
  EXPECT_EQ(line.str(), "ab   |  xy|toolong");
}

// A line longer than the builder's own room moves to the heap whole, and a
// cleared builder starts the next line from nothing.
TEST(LineBuilder, LongLinesGrowAndClearedBuildersStartAfresh) {
  line_builder line;
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    line.text("ab").number(i, 4).spaces(1);
    expected += "ab" + printed("%4lld", i) + " ";
  }
  EXPECT_EQ(line.str(), expected);
  EXPECT_EQ(line.view().size(), expected.size());
  line.clear();
  line.hex(0xBEEF, 6).pad_to(8).text('|');
  EXPECT_EQ(line.str(), "00BEEF  |");
}

}  // namespace
