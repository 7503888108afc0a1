#include "modify/create_drive.h"

#include <cstdint>

#include "disk/apple_partition_map_writer.h"
#include "disk/container_format.h"
#include "disk/partition_map.h"
#include "disk/two_img_header.h"
#include "modify/create_volume.h"
#include "prodos/image.h"
#include "prodos/name_rules.h"
#include "support/error_report.h"

namespace {

constexpr int cffa_volume_kb = cffa_volume_blocks * block_size / 1024;
constexpr int cffa_most_volumes = 64;

uint32_t blocks_of(int size_kb) { return static_cast<uint32_t>(size_kb) * 1024 / block_size; }

// Where each volume begins on the drive.
std::vector<uint32_t> volume_starts(drive_layout layout, const std::vector<new_drive_volume>& volumes) {
  std::vector<uint32_t> starts;
  uint32_t first = layout == drive_layout::cffa ? 0 : apple_map_blocks;
  for (const new_drive_volume& volume : volumes) {
    starts.push_back(first);
    first += layout == drive_layout::cffa ? cffa_volume_blocks : blocks_of(volume.size_kb);
  }
  return starts;
}

bool refuse_layout(const std::string& image_path, drive_layout layout, const std::vector<new_drive_volume>& volumes) {
  int format = image_format_from_path(image_path);
  if (format == 0) {
    report_error("  Error, Unknown image file format : '%s'.\n", image_path.c_str());
    return true;
  }
  if (format != image_format_2mg && format != image_format_hdv && format != image_format_po) {
    report_error("  Error : A drive of several volumes goes in a .2MG, .HDV or .PO file : '%s'.\n", image_path.c_str());
    return true;
  }
  for (const new_drive_volume& volume : volumes)
    if (!is_valid_prodos_name(volume.name)) {
      report_error("  Error : Invalid Prodos name '%s'.\n", volume.name.c_str());
      return true;
    }
  size_t most = layout == drive_layout::cffa ? cffa_most_volumes : apple_map_most_partitions;
  if (volumes.empty() || volumes.size() > most) {
    report_error("  Error : A drive holds 1 to %d volumes, not %d.\n", static_cast<int>(most),
                 static_cast<int>(volumes.size()));
    return true;
  }
  if (layout == drive_layout::cffa)
    for (size_t i = 0; i + 1 < volumes.size(); ++i)
      if (volumes[i].size_kb != cffa_volume_kb) {
        report_error("  Error : Each volume of a CFFA drive but the last holds 32MB, not %dKB (%s).\n",
                     volumes[i].size_kb, volumes[i].name.c_str());
        return true;
      }
  return false;
}

}  // namespace

bool create_drive(const std::string& image_path, drive_layout layout, const std::vector<new_drive_volume>& volumes) {
  if (refuse_layout(image_path, layout, volumes)) return false;
  std::vector<uint32_t> starts = volume_starts(layout, volumes);
  uint32_t drive_blocks = starts.back() + blocks_of(volumes.back().size_kb);
  uint64_t data_offset = image_format_from_path(image_path) == image_format_2mg ? header_size_2mg : 0;

  std::vector<image_piece> pieces;
  if (data_offset != 0) {
    std::vector<uint8_t> header(header_size_2mg, 0);
    write_two_img_header(header.data(), drive_blocks);
    pieces.push_back({0, std::move(header)});
  }
  if (layout == drive_layout::apple_partition_map) {
    std::vector<new_map_partition> partitions;
    for (size_t i = 0; i < volumes.size(); ++i)
      partitions.push_back({starts[i], blocks_of(volumes[i].size_kb), volumes[i].name, "Apple_PRODOS"});
    pieces.push_back({data_offset, apple_partition_map_blocks(drive_blocks, partitions)});
  }
  // Only the first blocks of each volume hold anything; the rest are holes.
  for (size_t i = 0; i < volumes.size(); ++i)
    pieces.push_back({data_offset + static_cast<uint64_t>(starts[i]) * block_size,
                      new_volume_start(volumes[i].name, volumes[i].size_kb)});
  uint64_t length = data_offset + static_cast<uint64_t>(drive_blocks) * block_size;
  if (!write_new_image(image_path, pieces, length)) return false;
  // Read back as any command will: the map, then the first volume.
  int first_volume = layout == drive_layout::cffa ? 1 : 2;
  result<std::unique_ptr<prodos_image>> loaded = load_image(image_path + "@" + std::to_string(first_volume),
                                                            block_lists::kept, host_lock_mode::shared,
                                                            report_progress_line);
  report_error(loaded.error());
  return loaded.ok();
}
