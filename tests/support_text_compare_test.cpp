#include <gtest/gtest.h>

#include "support/bytes.h"
#include "support/text_compare.h"

TEST(CompareTextNocase, FoldsOnlyLettersAndOrdersDotDigitsLetters) {
  EXPECT_EQ(compare_text_nocase("read.me", "READ.ME"), 0);
  EXPECT_LT(compare_text_nocase("A.B", "AB"), 0);
  EXPECT_LT(compare_text_nocase("FILE10", "FILE2"), 0);
  EXPECT_LT(compare_text_nocase("A", "AB"), 0);
  EXPECT_GT(compare_text_nocase("b", "A"), 0);
  EXPECT_LT(compare_text_nocase("9", "A"), 0);
  EXPECT_EQ(compare_prefix_nocase("abcdef", "ABCxyz", 3), 0);
  EXPECT_NE(compare_prefix_nocase("abcdef", "ABCxyz", 4), 0);
}

TEST(RoundUpDivide, CountsPartialUnits) {
  EXPECT_EQ(round_up_divide(0, 512), 0);
  EXPECT_EQ(round_up_divide(1, 512), 1);
  EXPECT_EQ(round_up_divide(511, 512), 1);
  EXPECT_EQ(round_up_divide(512, 512), 1);
  EXPECT_EQ(round_up_divide(513, 512), 2);
  EXPECT_EQ(round_up_divide(4097, 4096), 2);
}

TEST(LittleEndianHelpers, ReadBackWhatTheyWrite) {
  uint8_t buffer[8] = {};
  write_u16(buffer, 0, 0x1234);
  write_u24(buffer, 2, 0xABCDEF);
  EXPECT_EQ(buffer[0], 0x34);
  EXPECT_EQ(read_u16(buffer, 0), 0x1234);
  EXPECT_EQ(read_u24(buffer, 2), 0xABCDEF);
  write_u32(buffer, 4, 0x01020304);
  EXPECT_EQ(buffer[4], 0x04);
  EXPECT_EQ(buffer[7], 0x01);
}
