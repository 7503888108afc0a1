// The blocks of a DiskCopy 4.2 image (disk_copy_header.h): in ProDOS order
// right after the header, with the header's checksum of them all. The data is
// read whole at opening (1,440 KB at most). A commit writes the changed
// blocks and the new data checksum through one journal, so that a kill at any
// point leaves an image whose checksum matches its data, old or new; the tag
// bytes and their checksum are never touched. Nothing is written ahead, since
// a block written ahead of the journal would leave the checksum wrong.
//
// An image whose checksums did not match when it was opened is read as it is
// and never written: a checksum computed now would vouch for data that may
// have been damaged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/block_device.h"

class disk_copy_device final : public block_device {
 public:
  // `data`: the image's data area, as read from the file at `path`.
  // `checksums_match`: whether both checksums of the header held when it was read.
  disk_copy_device(std::string path, std::vector<uint8_t> data, bool checksums_match);

  int block_count() const override { return static_cast<int>(data_.size() / device_block_size); }
  void read_blocks(int first, int count, uint8_t* destination) const override;
  bool checksum_mismatch() const override { return !checksums_match_; }

  [[nodiscard]] device_status commit(const block_changes& changes) override;

 private:
  std::string path_;
  std::vector<uint8_t> data_;  // as read, and as last committed
  bool checksums_match_;
};
