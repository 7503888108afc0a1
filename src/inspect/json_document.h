// The one JSON document that CATALOG --json and CHECKVOLUME --json print on
// standard output: {"format": 1, "command": ..., "image": ..., then the
// command's own members, then "errors"}. docs/json-schema.md describes it.
#pragma once

#include <string>

#include "support/error_report.h"
#include "support/json_writer.h"

// Changes only when a field is removed or changes meaning; new fields keep it.
inline constexpr int json_format_version = 1;

class json_document {
 public:
  // Opens the document on standard output with its first members. From now
  // on, error messages are caught instead of printed.
  json_document(const char* command, const std::string& image_path);
  // A document that was not finished (the command ended early: the image could
  // not be loaded or used) gets the "error" member with the messages caught,
  // and is closed: standard output stays one valid document on every path.
  ~json_document();
  json_document(const json_document&) = delete;
  json_document& operator=(const json_document&) = delete;

  json_writer& writer() { return json_; }

  // Closes the document after the command's own members, with the "errors"
  // member: every error line caught, in the order they were reported, so that
  // a command that ends with a reported error says which.
  void finish();

 private:
  void write_messages();

  json_writer json_;
  error_message_catcher messages_;
  bool finished_ = false;
};
