// What the volume header says of the volume's size against what the image
// holds: a header that counts more blocks than the image file holds (a
// truncated copy of a disk) or none at all. Both the volume check and the
// listing report them.
#pragma once

#include <string>
#include <vector>

#include "inspect/volume_check.h"

struct prodos_image;

struct volume_size_finding {
  finding_code code;    // truncated or no_block_count
  std::string message;  // as printed after "    => "
};

std::vector<volume_size_finding> volume_size_findings(const prodos_image& image);
