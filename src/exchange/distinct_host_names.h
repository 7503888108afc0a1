// The names that one extraction gives out in one host folder. Two image names
// can come out as one host name: "A:B" and "A?B" both become A_B, and a host
// that ignores letter case (Windows, macOS) takes readme for README, as Windows
// takes NAME_ for NAME. (a trailing dot). Extraction never writes two entries
// into one host file, nor two lines of one key into a sidecar (keys match
// whatever their letter case): the second such name gets a number, as
// README_2, and its sidecar line keeps the ProDOS name.
#pragma once

#include <string>
#include <unordered_map>

class distinct_host_names {
 public:
  // `wanted` itself when no name given out before equals it apart from letter
  // case, else the first of wanted_2, wanted_3... that none does. Each call
  // costs a few lookups however many names collide.
  std::string claim(const std::string& wanted);

 private:
  // Folded names given out, each with the number to try next after it.
  std::unordered_map<std::string, int> next_number_;
};
