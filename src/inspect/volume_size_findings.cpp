#include "inspect/volume_size_findings.h"

#include "prodos/image.h"

std::vector<volume_size_finding> volume_size_findings(const prodos_image& image) {
  const int counted = image.volume_header.total_blocks;
  if (counted == 0)
    return {{finding_code::no_block_count, "The volume header counts 0 blocks : its block count is missing"}};
  if (counted > image.block_count)
    return {{finding_code::truncated, "The volume header counts " + std::to_string(counted) +
                                          " blocks but the image holds only " + std::to_string(image.block_count) +
                                          " : the image is truncated"}};
  return {};
}
