// Turns a host path argument that may hold '*' wildcards into the list of host
// files it names.
#pragma once

#include <string>
#include <vector>

// Without '*' the argument itself, unchecked; with one, every file below the
// search folder whose path matches the whole pattern, in discovery order.
std::vector<std::string> build_file_list(const std::string& argument);
