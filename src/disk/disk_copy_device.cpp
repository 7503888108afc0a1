#include "disk/disk_copy_device.h"

#include <algorithm>
#include <memory>
#include <span>
#include <utility>

#include "disk/disk_copy_header.h"
#include "disk/image_file.h"
#include "disk/image_journal.h"

disk_copy_device::disk_copy_device(std::string path, std::vector<uint8_t> data, bool checksums_match)
    : path_(std::move(path)), data_(std::move(data)), checksums_match_(checksums_match) {}

void disk_copy_device::read_blocks(int first, int count, uint8_t* destination) const {
  std::copy_n(data_.data() + static_cast<size_t>(first) * device_block_size,
              static_cast<size_t>(count) * device_block_size, destination);
}

device_status disk_copy_device::commit(const block_changes& changes) {
  bool any_change = !changes.journaled.empty() || !changes.unreached.empty();
  if (!any_change) return device_status::done;
  if (!checksums_match_) return device_status::checksum_mismatch;
  std::unique_ptr<image_file> file = image_file::open_for_update(path_);
  if (!file) return device_status::cannot_open;

  // The header's checksum first, then each run of blocks at its place after
  // the header: one journal for them all.
  std::vector<uint8_t> changed = data_;
  std::vector<image_change> writes(1);
  for (const std::vector<block_run>* runs : {&changes.unreached, &changes.journaled})
    for (const block_run& run : *runs) {
      size_t first = static_cast<size_t>(run.first) * device_block_size;
      uint8_t* at = changed.data() + first;
      for (int i = 0; i < run.count; ++i)
        std::copy_n(changes.bytes(run.first + i), device_block_size, at + static_cast<size_t>(i) * device_block_size);
      writes.push_back({disk_copy_header_bytes + first,
                        std::vector<uint8_t>(at, at + static_cast<size_t>(run.count) * device_block_size)});
    }
  uint32_t checksum = disk_copy_checksum(changed);
  writes[0].offset = disk_copy_data_checksum_field;
  writes[0].bytes = {static_cast<uint8_t>(checksum >> 24), static_cast<uint8_t>(checksum >> 16),
                     static_cast<uint8_t>(checksum >> 8), static_cast<uint8_t>(checksum)};
  if (!commit_through_journal(*file, path_, writes) || !file->close()) return device_status::write_failed;
  data_ = std::move(changed);
  return device_status::done;
}
