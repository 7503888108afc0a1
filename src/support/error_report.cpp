#include "support/error_report.h"

#include <cstdarg>
#include <cstdio>

namespace {

int error_lines = 0;

}  // namespace

void report_error(const char* format, ...) {
  std::va_list values;
  va_start(values, format);
  std::vprintf(format, values);
  va_end(values);
  ++error_lines;
}

int reported_error_count() { return error_lines; }

void forgive_reported_errors_since(int count) {
  if (count >= 0 && count < error_lines) error_lines = count;
}
