#include "prodos/volume_signature.h"

#include <cstdio>

#include "prodos/image.h"
#include "support/bytes.h"
#include "support/error_report.h"

namespace {

constexpr int volume_directory_key_block = 2;
constexpr int volume_entries_per_block = 13;

}  // namespace

bool holds_prodos_volume(const prodos_image& image, volume_use use) {
  const volume_directory_header& header = image.volume_header;
  if (!block_in_image(image, volume_directory_key_block)) return false;
  if (header.storage_type != storage_volume_header || header.entry_length != entry_size ||
      header.entries_per_block != volume_entries_per_block || header.bitmap_block <= volume_directory_key_block)
    return false;
  if (use == volume_use::read) return true;
  int bitmap_blocks = round_up_divide(image.block_count, blocks_per_bitmap_block);
  return header.bitmap_block + bitmap_blocks <= image.block_count;
}

int require_prodos_volume(const prodos_image& image, volume_use use) {
  if (holds_prodos_volume(image, use)) return 0;
  report_error("  Error : Not a ProDOS volume : '%s'.\n", image.image_file_path.c_str());
  return 1;
}
