// The error messages of loading an image go out through here: printed on
// standard output as every message is, or caught by a command whose standard
// output must stay one JSON document, which then carries them in it.
#pragma once

#include <string>
#include <vector>

// Prints the message followed by a line feed, or keeps it while a catcher lives.
void print_error_message(const std::string& message);

// While it lives, messages are kept in it instead of printed. One at a time.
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
