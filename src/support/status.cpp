#include "support/status.h"

#include <cstdarg>

#include "support/formatted_text.h"

status status::failure(status_code code, std::string message) {
  status failed;
  failed.state_ = std::make_unique<state>();
  failed.state_->code = code;
  if (!message.empty()) failed.state_->messages.push_back(std::move(message));
  return failed;
}

status status::failure_formatted(status_code code, const char* format, ...) {
  std::va_list values;
  va_start(values, format);
  std::string message = formatted_text(format, values);
  va_end(values);
  return failure(code, std::move(message));
}

status::status(const status& other) : state_(other.state_ ? std::make_unique<state>(*other.state_) : nullptr) {}

status& status::operator=(const status& other) {
  if (this != &other) state_ = other.state_ ? std::make_unique<state>(*other.state_) : nullptr;
  return *this;
}

const std::vector<std::string>& status::messages() const {
  static const std::vector<std::string> none;
  return state_ ? state_->messages : none;
}

status& status::then(const status& later) {
  if (later.ok()) return *this;
  if (ok()) {
    *this = later;
    return *this;
  }
  state_->messages.insert(state_->messages.end(), later.messages().begin(), later.messages().end());
  return *this;
}
