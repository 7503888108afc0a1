// The '*' wildcard of host path arguments: how a pattern is normalised, which
// folder its walk starts from, and whether a path matches it.
#pragma once

#include <string>
#include <string_view>

// The argument with every run of '*' reduced to one: "A**B***" gives "A*B*".
std::string collapse_star_runs(std::string_view argument);

// The text before the first '*', cut just after its last host separator (the
// separator stays). Empty when that text holds no separator: such a pattern
// searches the current folder and its paths carry no folder prefix.
std::string wildcard_search_folder(std::string_view pattern);

// 1 when the whole path matches the whole pattern, 0 otherwise. Letter case is
// ignored. Before the first '*' every character, '?' included, must be present
// as typed. A '*' matches any run of characters, separators included. After the
// last '*' the rest must end the path, a '?' there matching any one character;
// between two stars the text is a literal that is searched for.
int match_wildcard(std::string_view path, std::string_view pattern);
