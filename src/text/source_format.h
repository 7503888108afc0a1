// INDENTFILE and OUTDENTFILE: assembler source lines rewritten into aligned
// columns or tab-separated fields.
#pragma once

#include <string>

int indent_file(const std::string& path);
int outdent_file(const std::string& path);
