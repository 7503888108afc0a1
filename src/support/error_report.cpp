#include "support/error_report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "support/formatted_text.h"

namespace {

int error_lines = 0;
std::vector<std::string>* caught_messages = nullptr;
std::FILE* error_stream = nullptr;  // null: standard output

}  // namespace

void report_error(const char* format, ...) {
  std::va_list values;
  va_start(values, format);
  if (caught_messages != nullptr) {
    // A message of two lines (a failure, then its reason) is caught as two.
    std::string text = formatted_text(format, values);
    for (size_t start = 0; start < text.size();) {
      size_t end = std::min(text.find('\n', start), text.size());
      caught_messages->push_back(text.substr(start, end - start));
      start = end + 1;
    }
  } else if (error_stream != nullptr) {
    // Standard output may go to the same place: what it holds comes first.
    std::fflush(stdout);
    std::vfprintf(error_stream, format, values);
    std::fflush(error_stream);
  } else {
    std::vprintf(format, values);
  }
  va_end(values);
  ++error_lines;
}

void report_error(const status& failure) {
  for (const std::string& message : failure.messages()) report_error("%s", message.c_str());
}

bool report_unless_ok(const status& checked) {
  report_error(checked);
  return checked.ok();
}

void report_progress(const char* format, ...) {
  if (caught_messages != nullptr) return;
  std::va_list values;
  va_start(values, format);
  std::vprintf(format, values);
  va_end(values);
  std::fflush(stdout);
}

void report_progress_line(const std::string& line) { report_progress("%s", line.c_str()); }

error_message_catcher::error_message_catcher() { caught_messages = &messages_; }

error_message_catcher::~error_message_catcher() { caught_messages = nullptr; }

void send_error_lines_to(std::FILE* stream) { error_stream = stream; }

int reported_error_count() { return error_lines; }

void forgive_reported_errors_since(int count) {
  if (count >= 0 && count < error_lines) error_lines = count;
}
