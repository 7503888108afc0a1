#include "modify/convert_volume.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "disk/container_format.h"
#include "host/host_entries.h"
#include "modify/create_volume.h"
#include "prodos/image.h"
#include "prodos/volume_signature.h"
#include "support/error_report.h"

namespace {

constexpr int floppy_block_count = floppy_volume_size_kb * 1024 / block_size;

// Every block of the volume, in ProDOS order; empty after a message.
std::vector<uint8_t> read_volume_blocks(const std::string& source_path) {
  std::unique_ptr<prodos_image> image = load_image(source_path, block_lists::dropped, host_lock_mode::shared);
  if (!image || require_prodos_volume(*image, volume_use::read) != 0) return {};
  std::vector<uint8_t> blocks(static_cast<size_t>(image->block_count) * block_size);
  read_block_run(*image, 0, image->block_count, blocks.data());
  return blocks;
}

bool is_same_file(const std::string& a, const std::string& b) {
  std::optional<host_file_identity> identity = host_file_identity_of(a);
  return identity && identity == host_file_identity_of(b);
}

}  // namespace

int convert_volume(const std::string& source_path, const std::string& target_path) {
  int format = image_format_from_path(target_path);
  if (format == 0) {
    report_error("  Error, Unknown image file format : '%s'.\n", target_path.c_str());
    return 1;
  }
  if (is_same_file(source_path, target_path)) {
    report_error("  Error : The target image is the source image '%s'.\n", source_path.c_str());
    return 1;
  }
  std::vector<uint8_t> blocks = read_volume_blocks(source_path);
  if (blocks.empty()) return 1;
  int block_count = static_cast<int>(blocks.size() / block_size);
  if (is_floppy_format(format) && block_count != floppy_block_count) {
    report_error("  Error : A .%s image holds a 140 KB volume only : '%s' holds %d blocks.\n",
                 image_format_name(format), source_path.c_str(), block_count);
    return 1;
  }
  std::vector<uint8_t> bytes = image_file_bytes(format, blocks, block_count);
  return write_new_image_file(target_path, bytes, bytes.size());
}
