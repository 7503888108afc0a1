#include "prodos/load_failure.h"

#include "support/error_report.h"

void report_load_failure(const std::string& path, const std::string& cause) {
  report_error("  Error, Impossible to load Image file : '%s'\n", path.c_str());
  report_error("  Error, %s.\n", cause.c_str());
}
