// The wildcard matcher, pattern collapse and search folder of host path arguments.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/wildcard.h"

namespace {

struct match_case {
  const char* pattern;
  const char* path;
  int expected;
};

// Host paths in the tests use '/', a separator on every host.
const match_case match_cases[] = {
    {"SRC/*.S", "SRC/MAIN.S", 1},
    {"SRC/*.S", "SRC/LIB/IO.s", 1},  // the star spans a separator; case is ignored
    {"SRC/*.S", "SRC/MAIN.S2", 0},
    {"SRC/*.?", "SRC/A.X", 1},
    {"SRC/*.?", "SRC/A.XY", 0},
    {"SRC/*IO*.S", "SRC/LIB/IO.S", 1},
    {"SRC/A?*.S", "SRC/AB.S", 0},  // '?' before the first star is literal
    {"SRC/A?*.S", "SRC/A?B.S", 1},
    {"SRC/*", "SRC/ANY/DEPTH/FILE", 1},
    {"SRC/*", "SRC/", 1},
    {"SRC/*", "SR", 0},
    {"src/*.s", "SRC/MAIN.S", 1},
    {"SRC/MAIN.S", "SRC/MAIN.S", 1},  // no star: the whole path, same length
    {"SRC/MAIN.S", "SRC/MAIN.S2", 0},
    {"SRC/MAIN.S", "SRC/MAIN", 0},
    {"*.S", "A.S", 1},
    {"*.S", ".S", 1},
    {"*AB*", "XABY", 1},
    {"*AB*", "XAY", 0},
    {"*A?*", "AB", 0},  // '?' between stars is a literal
    {"*A?*", "A?", 1},
    {"*ABA*X", "ABABAX", 1},  // needs the occurrence that overlaps the first
    {"*AB*B", "AB", 0},       // the tail may not reuse the literal's characters
    {"*AB*BC", "ABC", 0},
    {"*AB*BC", "ABBC", 1},
    {"*X*Y*Z", "XYZ", 1},
    {"*X*Y*Z", "XZY", 0},
    {"*.??", "A.S", 0},  // the tail is longer than what follows the head
    {"A*B", "AB", 1},
    {"AB*B", "AB", 0},
};

TEST(MatchWildcard, Table) {
  for (const match_case& c : match_cases)
    EXPECT_EQ(match_wildcard(c.path, c.pattern), c.expected) << c.pattern << " against " << c.path;
}

// The matching rules written out step by step, trying every occurrence of a
// literal between two stars, to check the single pass against.
int reference_match(const std::string& path, const std::string& pattern) {
  auto up = [](char c) { return std::toupper(static_cast<unsigned char>(c)); };
  size_t i = 0;
  for (; i < pattern.size() && pattern[i] != '*'; ++i)
    if (i >= path.size() || up(pattern[i]) != up(path[i])) return 0;
  if (i == pattern.size()) return path.size() == pattern.size() ? 1 : 0;
  std::string rest = pattern.substr(i + 1);
  std::string text = path.substr(i);
  if (rest.empty()) return 1;
  size_t next = rest.find('*');
  if (next == std::string::npos) {
    if (text.size() < rest.size()) return 0;
    std::string end = path.substr(path.size() - rest.size());
    for (size_t k = 0; k < rest.size(); ++k)
      if (rest[k] != '?' && up(rest[k]) != up(end[k])) return 0;
    return 1;
  }
  std::string literal = rest.substr(0, next);
  for (size_t at = 0; at + literal.size() <= text.size(); ++at) {
    bool found = true;
    for (size_t k = 0; k < literal.size() && found; ++k) found = up(text[at + k]) == up(literal[k]);
    if (found && reference_match(text.substr(at + literal.size()), rest.substr(next)) == 1) return 1;
  }
  return 0;
}

// Every text up to `longest` characters over `alphabet`.
std::vector<std::string> all_texts(const std::string& alphabet, size_t longest) {
  std::vector<std::string> texts = {""};
  for (size_t from = 0; from < texts.size(); ++from) {
    if (texts[from].size() == longest) continue;
    for (char c : alphabet) texts.push_back(texts[from] + c);
  }
  return texts;
}

TEST(MatchWildcard, AgreesWithTryingEveryOccurrence) {
  std::vector<std::string> patterns = all_texts("ab?*", 5);
  std::vector<std::string> paths = all_texts("aB?", 5);
  for (const std::string& pattern : patterns)
    for (const std::string& path : paths)
      ASSERT_EQ(match_wildcard(path, pattern), reference_match(path, pattern))
          << "pattern '" << pattern << "' path '" << path << "'";
}

TEST(MatchWildcard, LongPathsWithManyStarsStayFast) {
  std::string path(4000, 'A');
  std::string pattern = "*A*A*A*A*A*A*A*A*A*A*A*A*B";
  EXPECT_EQ(match_wildcard(path, pattern), 0);
  EXPECT_EQ(match_wildcard(path + "B", pattern), 1);
}

TEST(CollapseStarRuns, KeepsOneStarOfEachRun) {
  EXPECT_EQ(collapse_star_runs("A**B***"), "A*B*");
  EXPECT_EQ(collapse_star_runs("SRC/**.S"), "SRC/*.S");
  EXPECT_EQ(collapse_star_runs("***"), "*");
  EXPECT_EQ(collapse_star_runs("A?B"), "A?B");
  EXPECT_EQ(collapse_star_runs(""), "");
}

TEST(WildcardSearchFolder, CutsAfterTheLastSeparatorBeforeTheFirstStar) {
  EXPECT_EQ(wildcard_search_folder("SRC/*.S"), "SRC/");
  EXPECT_EQ(wildcard_search_folder("SRC/LIB/IO*.S"), "SRC/LIB/");
  EXPECT_EQ(wildcard_search_folder("SRC/A*/B/*.S"), "SRC/");
  EXPECT_EQ(wildcard_search_folder("/abs/*"), "/abs/");
  EXPECT_EQ(wildcard_search_folder("*.S"), "");
  EXPECT_EQ(wildcard_search_folder("ABC*.S"), "");
}

}  // namespace
