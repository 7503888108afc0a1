// The message of an image that cannot be loaded: the line that names the
// image, then a line that says why, so that a missing file, a folder, a file
// of the wrong size and a damaged header each read as what they are.
#pragma once

#include <string>

#include "support/status.h"

// "  Error, Impossible to load Image file : '<path>'", then "  Error, <cause>.",
// two messages. `cause` begins with a capital letter and ends without a period.
status load_failure(status_code code, const std::string& path, const std::string& cause);
