// INDENTFILE and OUTDENTFILE: assembler source lines rewritten into aligned
// columns or tab-separated fields.
#pragma once

#include <string>

// Results of both commands. A file that cannot be read or parsed is left as it
// was; a failed write leaves it as it was too, since the rewrite replaces the
// file only once the new text is safely on disk. (3, no memory for the result,
// cannot arise: running out of memory ends the program.)
inline constexpr int source_format_done = 0;
inline constexpr int source_format_cannot_read = 1;
inline constexpr int source_format_cannot_parse = 2;
inline constexpr int source_format_cannot_write = 4;

int indent_file(const std::string& path);
int outdent_file(const std::string& path);
