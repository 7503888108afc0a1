#include "inspect/json_document.h"

#include <cstdio>

json_document::json_document(const char* command, const std::string& image_path) : json_(stdout) {
  json_.begin_object();
  json_.member("format", json_format_version);
  json_.member("command", command);
  json_.key("image").utf8_value(image_path);
}

json_document::~json_document() {
  if (finished_) return;
  json_.key("error").begin_object().key("messages");
  write_messages();
  json_.end_object();
  finish();
}

void json_document::finish() {
  // Whatever printed them, early or late: the load, the walk or the check.
  json_.key("errors");
  write_messages();
  json_.end_object();
  json_.finish();
  finished_ = true;
}

void json_document::write_messages() {
  json_.begin_array();
  // They name host paths, which are UTF-8.
  for (const std::string& message : messages_.messages()) json_.utf8_value(message);
  json_.end_array();
}
