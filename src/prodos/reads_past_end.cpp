#include "prodos/reads_past_end.h"

#include "prodos/entry_path.h"
#include "prodos/image.h"

status reads_past_end_since(const prodos_image& image, const file_descriptive_entry& file, int64_t reads_before) {
  int64_t missing = image.blocks_read_past_end - reads_before;
  if (missing == 0) return {};
  return status::failure_formatted(
      status_code::damaged,
      "  Error : File '%s' lies partly beyond the end of the image : %lld block(s) read as zeros.\n",
      entry_path(image, file).c_str(), static_cast<long long>(missing));
}
