#include "inspect/json_document.h"

#include <cstdio>

json_document::json_document(const char* command, const std::string& image_path) : json_(stdout) {
  json_.begin_object();
  json_.member("format", json_format_version);
  json_.member("command", command);
  json_.member("image", image_path);
}

json_document::~json_document() {
  if (finished_) return;
  json_.key("error").begin_object().key("messages").begin_array();
  for (const std::string& message : messages_.messages()) json_.value(message);
  json_.end_array().end_object();
  finish();
}

void json_document::finish() {
  json_.end_object();
  json_.finish();
  finished_ = true;
}
