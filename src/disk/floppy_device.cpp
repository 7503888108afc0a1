#include "disk/floppy_device.h"

#include <algorithm>
#include <memory>
#include <span>
#include <utility>

#include "disk/image_file.h"
#include "disk/image_journal.h"

floppy_device::floppy_device(std::string path, floppy_encoding encoding, std::vector<uint8_t> file_bytes,
                             size_t area_offset, floppy_decoding decoded)
    : path_(std::move(path)), encoding_(encoding), file_bytes_(std::move(file_bytes)), area_offset_(area_offset),
      blocks_(std::move(decoded.blocks)), has_unreadable_sectors_(!decoded.unreadable.empty()),
      write_protected_(decoded.write_protected) {}

void floppy_device::read_blocks(int first, int count, uint8_t* destination) const {
  std::copy_n(blocks_.data() + static_cast<size_t>(first) * device_block_size,
              static_cast<size_t>(count) * device_block_size, destination);
}

device_status floppy_device::commit(const block_changes& changes) {
  bool any_change = !changes.journaled.empty() || !changes.unreached.empty();
  // Such a disk is never written, not even its CRC32.
  if (write_protected_) return any_change ? device_status::write_protected : device_status::done;
  if (has_unreadable_sectors_) return any_change ? device_status::unreadable_sectors : device_status::done;
  std::unique_ptr<image_file> file = image_file::open_for_update(path_);
  if (!file) return device_status::cannot_open;
  std::vector<uint8_t> changed = file_bytes_;
  std::vector<uint8_t> blocks = blocks_;
  std::span<uint8_t> area = std::span<uint8_t>(changed).subspan(area_offset_);
  for (const std::vector<block_run>* runs : {&changes.unreached, &changes.journaled})
    for (const block_run& run : *runs)
      for (int block = run.first; block < run.first + run.count; ++block) {
        const uint8_t* bytes = changes.bytes(block);
        // A disk that decoded without an unreadable sector has every sector.
        if (!store_floppy_block(encoding_, area, block, bytes)) return device_status::write_failed;
        std::copy_n(bytes, device_block_size, blocks.data() + static_cast<size_t>(block) * device_block_size);
      }
  finish_floppy_changes(encoding_, area);

  // Only the bytes that differ go to the file, in runs, through the journal.
  // Runs a few unchanged bytes apart (the address field and gaps between two
  // sectors) are one: writing those bytes again changes nothing, and a disk
  // rewritten whole then takes a few writes a track instead of one a sector.
  constexpr size_t joined_gap = 64;
  std::vector<image_change> runs;
  size_t at = 0;
  while (at < changed.size()) {
    if (changed[at] == file_bytes_[at]) {
      ++at;
      continue;
    }
    size_t first = at;
    size_t end = at + 1;  // just past the last byte that differs
    for (at = end; at < changed.size() && at - end < joined_gap; ++at)
      if (changed[at] != file_bytes_[at]) end = at + 1;
    runs.push_back({first, std::vector<uint8_t>(changed.begin() + static_cast<long>(first),
                                                changed.begin() + static_cast<long>(end))});
    at = end;
  }
  if (!commit_through_journal(*file, path_, runs) || !file->close()) return device_status::write_failed;
  file_bytes_ = std::move(changed);
  blocks_ = std::move(blocks);
  return device_status::done;
}
