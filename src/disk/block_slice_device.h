// A run of blocks of another device seen as a whole disk of its own: one
// partition of a hard drive, whose block 0 is the drive's block `first`. Reads
// and writes go to the drive's device shifted by `first`, and only ever inside
// the run, so that changing one partition leaves the others and the partition
// map as they were; the drive's device makes the commit safe (its journal
// holds the file offsets of the partition's blocks).
#pragma once

#include <memory>

#include "disk/block_device.h"

class block_slice_device final : public block_device {
 public:
  // Blocks `first` .. `first` + `count` - 1 of `drive`, which must all lie in it.
  block_slice_device(std::unique_ptr<block_device> drive, int first, int count);

  int block_count() const override { return count_; }
  void read_blocks(int first, int count, uint8_t* destination) const override;

  bool write_protected() const override { return drive_->write_protected(); }
  bool begin_write_ahead() override { return drive_->begin_write_ahead(); }
  [[nodiscard]] bool write_ahead(int first, int count, const uint8_t* source) override;
  [[nodiscard]] bool finish_write_ahead() override { return drive_->finish_write_ahead(); }

  [[nodiscard]] device_status commit(const block_changes& changes) override;

 private:
  // Whether the run of `count` blocks from `first` of the slice lies inside it.
  bool inside(int first, int count) const { return first >= 0 && count >= 0 && count <= count_ - first; }

  std::unique_ptr<block_device> drive_;
  int first_;
  int count_;
};
