// Error lines and what they mean for the exit code. Every "  Error" line of
// the program is printed here, so the driver can tell a run that did all it
// was asked from one that reported a failure, without each operation passing a
// status up through every caller: a file that failed deep inside ADDFOLDER or
// an extraction counts the same as one that failed at the top.
#pragma once

#include <string>
#include <vector>

// Prints the line on standard output, as printf would, and counts it; while an
// error_message_catcher lives, the line is kept there instead of printed.
[[gnu::format(printf, 1, 2)]] void report_error(const char* format, ...);

// A line that tells what the program is doing (that it waits for another
// command), printed and flushed at once; while an error_message_catcher lives
// it is not printed, since standard output then belongs to the document.
[[gnu::format(printf, 1, 2)]] void report_progress(const char* format, ...);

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

// Error lines printed so far in this run.
int reported_error_count();

// Takes back the lines counted since `count` was read: for an error that the
// command goes on past and that does not make it fail (REPLACEFILE's delete of
// a file that is not there yet). The lines stay printed.
void forgive_reported_errors_since(int count);
