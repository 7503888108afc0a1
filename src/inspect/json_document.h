// The one JSON document that CATALOG --json and CHECKVOLUME --json print on
// standard output: {"format": 1, "command": ..., "image": ..., then the
// command's own members}. docs/json-schema.md describes it.
#pragma once

#include <string>
#include <vector>

#include "support/json_writer.h"

// Changes only when a field is removed or changes meaning; new fields keep it.
inline constexpr int json_format_version = 1;

class json_document {
 public:
  // Opens the document on standard output with its first members.
  json_document(const char* command, const std::string& image_path);

  json_writer& writer() { return json_; }

  // The "error" member in place of the command's own: the messages that
  // loading the image printed otherwise.
  void fail(const std::vector<std::string>& messages);

  // Closes the document and writes out the rest of it.
  void finish();

 private:
  json_writer json_;
};
