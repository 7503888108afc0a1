// A name as a directory entry stores it: at most 15 characters, kept in the
// entry itself. A volume can hold hundreds of thousands of entries, and a
// string with its own allocation would cost several times the name.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

class prodos_name_text {
 public:
  static constexpr size_t longest = 15;

  prodos_name_text() = default;
  // Implicit, so that a name is assigned from any text; a longer text keeps
  // its first 15 characters (no valid ProDOS name has more).
  prodos_name_text(std::string_view text) { assign(text); }
  prodos_name_text(const char* text) { assign(text); }
  prodos_name_text(const std::string& text) { assign(text); }

  const char* c_str() const { return text_; }
  size_t size() const { return std::strlen(text_); }
  bool empty() const { return text_[0] == '\0'; }
  std::string str() const { return text_; }
  operator std::string_view() const { return {text_, size()}; }

  friend bool operator==(const prodos_name_text& a, std::string_view b) { return std::string_view(a) == b; }

 private:
  void assign(std::string_view text) {
    size_t length = std::min(text.size(), longest);
    std::memcpy(text_, text.data(), length);
    std::fill(text_ + length, text_ + sizeof text_, '\0');
  }
  char text_[longest + 1] = {};
};
