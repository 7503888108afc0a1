#include "support/error_report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

int error_lines = 0;
std::vector<std::string>* caught_messages = nullptr;

std::string formatted(const char* format, std::va_list values) {
  std::va_list measuring;
  va_copy(measuring, values);
  int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, values);
  return text;
}

}  // namespace

void report_error(const char* format, ...) {
  std::va_list values;
  va_start(values, format);
  if (caught_messages != nullptr) {
    // A message of two lines (a failure, then its reason) is caught as two.
    std::string text = formatted(format, values);
    for (size_t start = 0; start < text.size();) {
      size_t end = std::min(text.find('\n', start), text.size());
      caught_messages->push_back(text.substr(start, end - start));
      start = end + 1;
    }
  } else {
    std::vprintf(format, values);
  }
  va_end(values);
  ++error_lines;
}

void report_progress(const char* format, ...) {
  if (caught_messages != nullptr) return;
  std::va_list values;
  va_start(values, format);
  std::vprintf(format, values);
  va_end(values);
  std::fflush(stdout);
}

error_message_catcher::error_message_catcher() { caught_messages = &messages_; }

error_message_catcher::~error_message_catcher() { caught_messages = nullptr; }

int reported_error_count() { return error_lines; }

void forgive_reported_errors_since(int count) {
  if (count >= 0 && count < error_lines) error_lines = count;
}
