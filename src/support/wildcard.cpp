#include "support/wildcard.h"

#include <cctype>

#include "support/host_path.h"
#include "support/text_compare.h"

namespace {

bool same_letter(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

// The first place at or after `from` where `literal` occurs in `path`, ignoring
// letter case; npos when there is none.
size_t find_literal(std::string_view path, std::string_view literal, size_t from) {
  for (size_t at = from; at + literal.size() <= path.size(); ++at)
    if (compare_prefix_nocase(path.substr(at), literal, literal.size()) == 0) return at;
  return std::string_view::npos;
}

// The tail after the last star must be the end of the path; '?' there stands for
// any one character. The tail may not reach back before `from`.
bool ends_with_tail(std::string_view path, std::string_view tail, size_t from) {
  if (path.size() - from < tail.size()) return false;
  std::string_view end = path.substr(path.size() - tail.size());
  for (size_t i = 0; i < tail.size(); ++i)
    if (tail[i] != '?' && !same_letter(tail[i], end[i])) return false;
  return true;
}

}  // namespace

std::string collapse_star_runs(std::string_view argument) {
  std::string pattern;
  pattern.reserve(argument.size());
  for (char c : argument)
    if (c != '*' || pattern.empty() || pattern.back() != '*') pattern += c;
  return pattern;
}

std::string wildcard_search_folder(std::string_view pattern) {
  std::string_view head = pattern.substr(0, pattern.find('*'));
  return std::string(head.substr(0, host_name_start(head)));
}

int match_wildcard(std::string_view path, std::string_view pattern) {
  size_t position = 0;
  for (; position < pattern.size() && pattern[position] != '*'; ++position)
    if (position >= path.size() || !same_letter(pattern[position], path[position])) return 0;
  if (position == pattern.size()) return path.size() == pattern.size() ? 1 : 0;

  // From here the pattern is "*S1*S2*...*tail". Each literal S between two stars
  // may sit at any of its occurrences; taking the leftmost one each time is
  // enough, because it leaves the longest remainder for everything after it. So
  // one left-to-right pass decides, in time linear in the stars.
  size_t star = position;
  size_t covered = position;  // path characters before this are matched
  for (;;) {
    std::string_view rest = pattern.substr(star + 1);
    if (rest.empty()) return 1;
    size_t next_star = rest.find('*');
    if (next_star == std::string_view::npos) return ends_with_tail(path, rest, covered) ? 1 : 0;
    std::string_view literal = rest.substr(0, next_star);
    size_t found = find_literal(path, literal, covered);
    if (found == std::string_view::npos) return 0;
    covered = found + literal.size();
    star += 1 + next_star;
  }
}
