// Error lines and what they mean for the exit code. Every "  Error" line of
// the program is printed here, so the driver can tell a run that did all it
// was asked from one that reported a failure: a file that failed deep inside
// ADDFOLDER or an extraction counts the same as one that failed at the top.
// The volume model prints nothing: it returns a status (support/status.h),
// and the command that called it prints that here.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "support/status.h"

// Prints the line on standard output, as printf would, and counts it; while an
// error_message_catcher lives, the line is kept there instead of printed.
[[gnu::format(printf, 1, 2)]] void report_error(const char* format, ...);

// Prints and counts each message of a failed status, as the printf form
// does each line it is given; nothing for success.
void report_error(const status& failure);

// The same, for a check a command must pass to go on: true when it is a
// success, false once its messages are printed.
bool report_unless_ok(const status& checked);

// A line that tells what the program is doing (that it waits for another
// command), printed and flushed at once; while an error_message_catcher lives
// it is not printed, since standard output then belongs to the document.
[[gnu::format(printf, 1, 2)]] void report_progress(const char* format, ...);

// The same for a line already formatted: the listener that the commands give
// the volume model for what it tells while it works (waiting for a lock).
void report_progress_line(const std::string& line);

// For a command whose standard output must stay one JSON document: while it
// lives, error lines are counted as ever but kept, one item a line without its
// line feed, for the document to carry. One at a time.
class error_message_catcher {
 public:
  error_message_catcher();
  ~error_message_catcher();
  error_message_catcher(const error_message_catcher&) = delete;
  error_message_catcher& operator=(const error_message_catcher&) = delete;

  const std::vector<std::string>& messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};

// From now on error lines go to `stream` (standard error, or standard output
// kept aside while the other lines are silenced); null: standard output again.
void send_error_lines_to(std::FILE* stream);

// Error lines printed so far in this run.
int reported_error_count();

// Takes back the lines counted since `count` was read: for an error that the
// command goes on past and that does not make it fail (REPLACEFILE's delete of
// a file that is not there yet). The lines stay printed.
void forgive_reported_errors_since(int count);
