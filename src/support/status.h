// What an operation of the volume model tells its caller when it fails: a code
// to branch on and the messages as the program prints them, so that the model
// itself prints nothing and serves a program other than prodisk alike. The
// command that called it prints the messages (report_error in
// support/error_report.h), which counts them for the exit code.
//
// Success costs nothing: an ok status is one null pointer, and no text is
// built until something failed.
#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <utility>
#include <vector>

enum class status_code {
  ok,
  not_found,     // no such image, file or folder
  unreadable,    // there, but it cannot be opened or read as an image (a folder, no permission)
  unsupported,   // a container or a kind of disk that is not handled, or no ProDOS volume
  damaged,       // the image or the volume's structures are inconsistent
  no_space,      // no free block, or no free slot in a directory that cannot grow
  refused,       // the change would harm the disk or is not allowed on it
  write_failed,  // the host did not take a write
};

class [[nodiscard]] status {
 public:
  // Success.
  status() = default;

  // A failure with one message: the text that one error report prints, one
  // or more lines each ending in a line feed, or none for a failure whose
  // caller says it in its own words.
  static status failure(status_code code, std::string message);
  // The same with the message formatted as printf does.
  [[gnu::format(printf, 2, 3)]] static status failure_formatted(status_code code, const char* format, ...);

  status(const status& other);
  status& operator=(const status& other);
  status(status&&) noexcept = default;
  status& operator=(status&&) noexcept = default;
  ~status() = default;

  bool ok() const { return state_ == nullptr; }
  status_code code() const { return state_ ? state_->code : status_code::ok; }
  // One item per error report, in the order in which they are to be printed;
  // empty for success.
  const std::vector<std::string>& messages() const;

  // Appends the messages of `later` (printed after these); a success takes
  // its code. For a failure with a consequence of its own ("cannot be
  // applied", then "Impossible to load").
  status& then(const status& later);

 private:
  struct state {
    status_code code;
    std::vector<std::string> messages;
  };
  std::unique_ptr<state> state_;
};

// A value, or the status that says why there is none. The value of a failure
// is T's default (a null pointer, an empty list).
template <typename T>
class [[nodiscard]] result {
 public:
  result(T value) : value_(std::move(value)) {}            // NOLINT: a value converts to its success
  result(status failure) : status_(std::move(failure)) {   // NOLINT: so does a failure
    assert(!status_.ok() && "a result without its value says why");
  }

  bool ok() const { return status_.ok(); }
  const status& error() const { return status_; }
  status take_error() { return std::move(status_); }

  // For a result that ok() says holds a value.
  T& value() { return value_; }
  const T& value() const { return value_; }
  T take_value() { return std::move(value_); }

  // The value, or `fallback` after a failure.
  T value_or(T fallback) && { return ok() ? std::move(value_) : std::move(fallback); }

 private:
  T value_{};
  status status_;
};
