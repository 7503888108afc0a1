// A JSON document written piece by piece: objects, arrays, numbers, texts,
// true, false and null, with the commas and escapes that JSON requires. Texts
// from a volume are bytes, not UTF-8: every control character and every byte
// above $7F is written as \u00XX, so the document stays valid whatever a
// damaged image holds. Host texts (paths, and the messages that name them) are
// UTF-8 and go as UTF-8 (utf8_value). Streamed to a FILE in chunks (a volume's
// listing can be large), or kept whole for a caller that wants the text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class json_writer {
 public:
  // Writes to `stream` a chunk at a time; with nullptr keeps the whole text (text()).
  explicit json_writer(std::FILE* stream = nullptr) : stream_(stream) {}
  json_writer(const json_writer&) = delete;
  json_writer& operator=(const json_writer&) = delete;
  ~json_writer() { flush(); }

  json_writer& begin_object();
  json_writer& end_object();
  json_writer& begin_array();
  json_writer& end_array();
  // The name of the next member of the object being written.
  json_writer& key(std::string_view name);

  json_writer& value(int64_t number);
  json_writer& value(int number) { return value(static_cast<int64_t>(number)); }
  json_writer& value(unsigned number) { return value(static_cast<int64_t>(number)); }
  json_writer& value(std::string_view bytes);
  json_writer& value(const char* bytes) { return value(std::string_view(bytes)); }
  json_writer& value(bool truth);
  json_writer& null();
  // A host text: each well-formed UTF-8 sequence goes as it is; a byte that
  // begins none (a path that is not UTF-8, a volume's name inside a message)
  // and every control character are written as value() writes them.
  json_writer& utf8_value(std::string_view text);

  // key(name) then value(v), the common case.
  template <typename value_type>
  json_writer& member(std::string_view name, const value_type& v) {
    key(name);
    return value(v);
  }

  // Ends the document with a line feed and writes out what is buffered.
  void finish();
  void flush();
  const std::string& text() const { return buffer_; }

 private:
  void before_value();
  void append_escaped(std::string_view bytes);
  void append_escaped_byte(uint8_t byte);

  std::FILE* stream_;
  std::string buffer_;
  // One flag per open object or array: whether it holds a member yet.
  std::vector<bool> has_member_;
  bool after_key_ = false;
};
