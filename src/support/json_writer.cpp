#include "support/json_writer.h"

namespace {

// Buffered bytes written out at a time when streaming.
constexpr size_t chunk_size = 1 << 16;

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

// Printable ASCII goes as it is, but for the quote and the backslash. Anything
// else is one \u00XX per byte: a name from an image is not UTF-8, and a byte
// such as $C1 stands for the character U+00C1, never for half of one.
void json_writer::append_escaped(std::string_view bytes) {
  static constexpr char hex_digits[] = "0123456789ABCDEF";
  buffer_.push_back('"');
  for (char letter : bytes) {
    auto byte = static_cast<uint8_t>(letter);
    if (byte == '"' || byte == '\\') {
      buffer_.push_back('\\');
      buffer_.push_back(letter);
    } else if (byte < 0x20 || byte >= 0x7F) {
      buffer_.append("\\u00");
      buffer_.push_back(hex_digits[byte >> 4]);
      buffer_.push_back(hex_digits[byte & 15]);
    } else {
      buffer_.push_back(letter);
    }
  }
  buffer_.push_back('"');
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
