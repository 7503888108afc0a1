#include "support/json_writer.h"

namespace {

// Buffered bytes written out at a time when streaming.
constexpr size_t chunk_size = 1 << 16;

// The length of the well-formed UTF-8 sequence of two to four bytes that
// `text` begins with, or 1 when it begins none: no overlong form, no
// surrogate, nothing above U+10FFFF (the table of RFC 3629).
size_t utf8_sequence_length(std::string_view text) {
  auto at = [&](size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{0}; };
  auto follows = [&](size_t i, uint8_t low = 0x80, uint8_t high = 0xBF) { return at(i) >= low && at(i) <= high; };
  uint8_t lead = at(0);
  if (lead >= 0xC2 && lead <= 0xDF) return follows(1) ? 2 : 1;
  if (lead >= 0xE0 && lead <= 0xEF) {
    uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
    uint8_t high = lead == 0xED ? 0x9F : 0xBF;
    return follows(1, low, high) && follows(2) ? 3 : 1;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
    uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
    return follows(1, low, high) && follows(2) && follows(3) ? 4 : 1;
  }
  return 1;
}

}  // namespace

void json_writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!has_member_.empty()) {
    if (has_member_.back()) buffer_.push_back(',');
    has_member_.back() = true;
  }
  if (stream_ != nullptr && buffer_.size() >= chunk_size) flush();
}

json_writer& json_writer::begin_object() {
  before_value();
  buffer_.push_back('{');
  has_member_.push_back(false);
  return *this;
}

json_writer& json_writer::end_object() {
  has_member_.pop_back();
  buffer_.push_back('}');
  return *this;
}

json_writer& json_writer::begin_array() {
  before_value();
  buffer_.push_back('[');
  has_member_.push_back(false);
  return *this;
}

json_writer& json_writer::end_array() {
  has_member_.pop_back();
  buffer_.push_back(']');
  return *this;
}

json_writer& json_writer::key(std::string_view name) {
  before_value();
  append_escaped(name);
  buffer_.push_back(':');
  after_key_ = true;
  return *this;
}

json_writer& json_writer::value(int64_t number) {
  before_value();
  char digits[24];
  int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(number));
  buffer_.append(digits, static_cast<size_t>(length));
  return *this;
}

json_writer& json_writer::value(std::string_view bytes) {
  before_value();
  append_escaped(bytes);
  return *this;
}

json_writer& json_writer::value(bool truth) {
  before_value();
  buffer_.append(truth ? "true" : "false");
  return *this;
}

json_writer& json_writer::null() {
  before_value();
  buffer_.append("null");
  return *this;
}

json_writer& json_writer::utf8_value(std::string_view text) {
  before_value();
  buffer_.push_back('"');
  size_t at = 0;
  while (at < text.size()) {
    size_t length = utf8_sequence_length(text.substr(at));
    if (length > 1) {
      buffer_.append(text.substr(at, length));
      at += length;
    } else {
      append_escaped_byte(static_cast<uint8_t>(text[at++]));
    }
  }
  buffer_.push_back('"');
  return *this;
}

// Printable ASCII goes as it is, but for the quote and the backslash. Anything
// else is one \u00XX per byte: a name from an image is not UTF-8, and a byte
// such as $C1 stands for the character U+00C1, never for half of one.
void json_writer::append_escaped(std::string_view bytes) {
  buffer_.push_back('"');
  for (char letter : bytes) append_escaped_byte(static_cast<uint8_t>(letter));
  buffer_.push_back('"');
}

void json_writer::append_escaped_byte(uint8_t byte) {
  static constexpr char hex_digits[] = "0123456789ABCDEF";
  if (byte == '"' || byte == '\\') {
    buffer_.push_back('\\');
    buffer_.push_back(static_cast<char>(byte));
  } else if (byte < 0x20 || byte >= 0x7F) {
    buffer_.append("\\u00");
    buffer_.push_back(hex_digits[byte >> 4]);
    buffer_.push_back(hex_digits[byte & 15]);
  } else {
    buffer_.push_back(static_cast<char>(byte));
  }
}

void json_writer::finish() {
  buffer_.push_back('\n');
  flush();
}

void json_writer::flush() {
  if (stream_ == nullptr || buffer_.empty()) return;
  std::fwrite(buffer_.data(), 1, buffer_.size(), stream_);
  buffer_.clear();
}
