// The JSON listings of the fuzz targets must parse whatever the image holds.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "support/json_writer.h"

inline void require_valid_json(const std::string& document) {
  if (nlohmann::json::accept(document)) return;
  std::fprintf(stderr, "invalid JSON listing:\n%s\n", document.c_str());
  std::abort();
}
