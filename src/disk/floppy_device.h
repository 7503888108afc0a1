// A 140 KB disk whose file does not hold its blocks at offsets (DOS order,
// nibbles, WOZ, or a .dsk in either order), in a byte range of the file (after
// a 2MG header). The whole file is kept and decoded at opening; a commit
// encodes the changed blocks into a copy of the file's bytes (only the sectors
// of those blocks change, then the WOZ CRC32) and writes the bytes that differ
// through the journal. Nothing is written ahead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/block_device.h"
#include "disk/floppy_image.h"

class floppy_device final : public block_device {
 public:
  // `file_bytes`: the whole file at `path`; the disk begins at `area_offset`.
  // `decoded` comes from decode_floppy over that area.
  floppy_device(std::string path, floppy_encoding encoding, std::vector<uint8_t> file_bytes, size_t area_offset,
                floppy_decoding decoded);

  int block_count() const override { return static_cast<int>(blocks_.size() / device_block_size); }
  void read_blocks(int first, int count, uint8_t* destination) const override;
  bool write_protected() const override { return write_protected_; }

  [[nodiscard]] device_status commit(const block_changes& changes) override;

 private:
  std::string path_;
  floppy_encoding encoding_;
  std::vector<uint8_t> file_bytes_;
  size_t area_offset_;
  std::vector<uint8_t> blocks_;  // the 280 blocks as decoded, and as last committed
  bool has_unreadable_sectors_;  // then nothing is written back
  bool write_protected_;         // a WOZ marked so in its INFO chunk: never written
};
