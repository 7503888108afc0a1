#include "support/file_lists.h"

std::vector<std::string> build_file_list(const std::string& argument) { return {argument}; }
