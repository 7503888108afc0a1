/*
 * Checks the fixed-length form of a ProDOS name against plain text. Each pair of strings is
 * compared once as prodos_name_text and once by compare_text_nocase, which serves as the
 * reference, so the two orders cannot drift apart. A second test covers where a name is cut: at a
 * NUL byte or after fifteen characters.
 */
#include "prodos/prodos_name_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/text_compare.h"

namespace {

// Reduces the reference result to -1, 0 or 1. The result of compare_nocase is not reduced, so it
// must be exactly one of these.
int sign(int value) { return (value > 0) - (value < 0); }

// Names compare eight letters at a time as their texts compare one by one:
// folding only A-Z, a shorter name first, bytes above 0x7F after the rest.
TEST(ProdosNameText, ComparesAsTheTextsDo) {
  // "[" against "a" depends on the direction of folding, as "[" lies between "Z" and "a". "@" and
  // "`" differ by the same bit as a letter's two cases but are not letters. The names of eight and
  // nine letters put the difference on either side of the eight-letter step.
  const std::pair<std::string, std::string> pairs[] = {{"READ.ME", "read.me"},
                                                       {"A.B", "AB"},
                                                       {"FILE10", "FILE2"},
                                                       {"A", "AB"},
                                                       {"AB", "A"},
                                                       {"b", "A"},
                                                       {"9", "A"},
                                                       {"", ""},
                                                       {"", "A"},
                                                       {"Z", ""},
                                                       {"abc", "ABD"},
                                                       {"[", "a"},
                                                       {"_", "A"},
                                                       {"@", "`"},
                                                       {"\xC1", "a"},
                                                       {"\xC1", "\xE1"},
                                                       {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNo"},
                                                       {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNP"},
                                                       {"ABCDEFGH", "ABCDEFGHI"},
                                                       {"ABCDEFGZ", "abcdefgz"},
                                                       {"ABCDEFGHZ", "abcdefghy"}};
  for (const auto& [a, b] : pairs)
    EXPECT_EQ(compare_nocase(prodos_name_text(a), prodos_name_text(b)), sign(compare_text_nocase(a, b)))
        << a << " " << b;
}

// A name ends at its first NUL byte, whatever the text held after it.
TEST(ProdosNameText, ANameEndsAtItsFirstNulByte) {
  // The length is given because a string built from the literal alone would already stop at the
  // NUL.
  prodos_name_text cut(std::string("AB\0CD", 5));
  EXPECT_EQ(std::string_view(cut), "AB");
  EXPECT_EQ(compare_nocase(cut, prodos_name_text("AB")), 0);
  EXPECT_LT(compare_nocase(cut, prodos_name_text("ABC")), 0);
  EXPECT_EQ(prodos_name_text("SIXTEEN.LETTERS!").str(), "SIXTEEN.LETTERS");
}

}  // namespace
