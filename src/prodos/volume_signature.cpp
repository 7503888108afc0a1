#include "prodos/volume_signature.h"

#include <cstdio>

#include "prodos/block_allocation.h"
#include "prodos/image.h"
#include "support/bytes.h"

namespace {

constexpr int volume_directory_key_block = 2;
constexpr int volume_entries_per_block = 13;

}  // namespace

bool holds_prodos_volume(const prodos_image& image, volume_use use) {
  if (!block_in_image(image, volume_directory_key_block)) return false;
  return holds_prodos_volume_header(image.volume_header, image.block_count, use);
}

bool holds_prodos_volume_header(const volume_directory_header& header, int block_count, volume_use use) {
  if (block_count <= volume_directory_key_block) return false;
  if (header.storage_type != storage_volume_header || header.entry_length != entry_size ||
      header.entries_per_block != volume_entries_per_block || header.bitmap_block <= volume_directory_key_block)
    return false;
  if (use == volume_use::read) return true;
  int bitmap_blocks = round_up_divide(block_count, blocks_per_bitmap_block);
  return header.bitmap_block + bitmap_blocks <= block_count;
}

status require_prodos_volume(const prodos_image& image, volume_use use) {
  if (holds_prodos_volume(image, use)) return {};
  return status::failure_formatted(status_code::unsupported, "  Error : Not a ProDOS volume : '%s'.\n",
                                   image.image_file_path.c_str());
}

status refuse_bitmap_on_volume_directory(const prodos_image& image) {
  int block = bitmap_block_on_volume_directory(image);
  if (block < 0) return {};
  return status::failure_formatted(
      status_code::refused,
      "  Error : The bitmap of volume '%s' lies on block %04X, which holds the boot code or the volume "
      "directory : nothing written.\n",
      image.image_file_path.c_str(), static_cast<unsigned>(block));
}
