#include "support/error_messages.h"

#include <cstdio>

namespace {

std::vector<std::string>* caught_messages = nullptr;

}  // namespace

void print_error_message(const std::string& message) {
  if (caught_messages != nullptr)
    caught_messages->push_back(message);
  else
    std::printf("%s\n", message.c_str());
}

error_message_catcher::error_message_catcher() { caught_messages = &messages_; }

error_message_catcher::~error_message_catcher() { caught_messages = nullptr; }
