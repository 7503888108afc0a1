#include "exchange/unique_lines.h"

#include <string_view>
#include <unordered_set>

#include "support/host_files.h"
#include "support/text_compare.h"

namespace {

constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

// The next piece as a line reader with a 1023-character limit gives it: up to
// and including a line feed, at most 1023 characters, cut at a NUL byte as a C
// text would be.
std::string_view next_piece(std::string_view text, size_t& position) {
  size_t end = position;
  while (end < text.size() && end - position < longest_line_piece && text[end] != '\n') ++end;
  if (end < text.size() && text[end] == '\n' && end - position < longest_line_piece) ++end;
  std::string_view piece = text.substr(position, end - position);
  position = end;
  return piece.substr(0, piece.find('\0'));
}

}  // namespace

std::optional<std::vector<std::string>> read_unique_lines(const std::string& path) {
  std::optional<byte_buffer> bytes = read_host_text_file(path);
  if (!bytes) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Notepad begins a UTF-8 file with a byte order mark; it belongs to no line.
  if (text.starts_with(utf8_byte_order_mark)) text.remove_prefix(utf8_byte_order_mark.size());
  std::vector<std::string> lines;
  std::unordered_set<std::string> seen;
  size_t position = 0;
  while (position < text.size()) {
    std::string_view piece = next_piece(text, position);
    if (piece.size() < 2) continue;
    if (piece.back() == '\n') piece.remove_suffix(1);
    if (!seen.insert(nocase_key(piece)).second) continue;
    lines.emplace_back(piece);
  }
  return lines;
}
