// Blocks held in memory and nowhere else: a disk built or unpacked by the
// program itself. A commit takes the changed blocks into memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "disk/block_device.h"

class memory_block_device final : public block_device {
 public:
  // Block n at 512 n of `blocks`.
  explicit memory_block_device(std::vector<uint8_t> blocks) : blocks_(std::move(blocks)) {}

  int block_count() const override { return static_cast<int>(blocks_.size() / device_block_size); }
  void read_blocks(int first, int count, uint8_t* destination) const override {
    std::copy_n(blocks_.data() + static_cast<size_t>(first) * device_block_size,
                static_cast<size_t>(count) * device_block_size, destination);
  }
  [[nodiscard]] device_status commit(const block_changes& changes) override {
    for (const std::vector<block_run>* runs : {&changes.unreached, &changes.journaled})
      for (const block_run& run : *runs)
        for (int block = run.first; block < run.first + run.count; ++block)
          std::copy_n(changes.bytes(block), device_block_size,
                      blocks_.data() + static_cast<size_t>(block) * device_block_size);
    return device_status::done;
  }

 private:
  std::vector<uint8_t> blocks_;
};
