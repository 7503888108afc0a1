#include "disk/block_slice_device.h"

#include <utility>

block_slice_device::block_slice_device(std::unique_ptr<block_device> drive, int first, int count)
    : drive_(std::move(drive)), first_(first), count_(count) {}

void block_slice_device::read_blocks(int first, int count, uint8_t* destination) const {
  drive_->read_blocks(first_ + first, count, destination);
}

bool block_slice_device::write_ahead(int first, int count, const uint8_t* source) {
  return inside(first, count) && drive_->write_ahead(first_ + first, count, source);
}

device_status block_slice_device::commit(const block_changes& changes) {
  // The same changes in the drive's numbers: a run outside the slice would
  // reach another partition, and is a fault of the caller that nothing writes.
  auto shifted = [this](const std::vector<block_run>& runs, std::vector<block_run>& into) {
    for (const block_run& run : runs) {
      if (!inside(run.first, run.count)) return false;
      into.push_back({first_ + run.first, run.count});
    }
    return true;
  };
  block_changes on_drive;
  on_drive.wrote_ahead = changes.wrote_ahead;
  if (!shifted(changes.journaled, on_drive.journaled) || !shifted(changes.unreached, on_drive.unreached))
    return device_status::write_failed;
  on_drive.bytes = [this, &changes](int block) { return changes.bytes(block - first_); };
  on_drive.finish_write_ahead = changes.finish_write_ahead;
  return drive_->commit(on_drive);
}
