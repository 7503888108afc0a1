// Any bytes as the first blocks of a hard-disk image: the first four bytes
// give the drive's block count (up to 4 million: a CFFA drive of 64 volumes),
// the rest its blocks from block 0, the blocks past them zeros. A map that is
// not found damaged must give partitions inside the drive, numbered in order,
// that overlap neither one another nor block 0; describing them reads each
// one's volume header and bitmap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "disk/block_device.h"
#include "disk/partition_map.h"
#include "prodos/drive_volumes.h"
#include "prodos/entry_codec.h"
#include "prodos/volume_signature.h"

namespace {

class sparse_drive final : public block_device {
 public:
  sparse_drive(const uint8_t* data, size_t size, int blocks) : data_(data), size_(size), blocks_(blocks) {}
  int block_count() const override { return blocks_; }
  void read_blocks(int first, int count, uint8_t* destination) const override {
    if (first < 0 || count < 0 || count > blocks_ - first) std::abort();  // a read outside the drive
    size_t begin = static_cast<size_t>(first) * device_block_size;
    size_t length = static_cast<size_t>(count) * device_block_size;
    std::memset(destination, 0, length);
    if (begin < size_) std::memcpy(destination, data_ + begin, std::min(length, size_ - begin));
  }
  device_status commit(const block_changes&) override { std::abort(); }

 private:
  const uint8_t* data_;
  size_t size_;
  int blocks_;
};

bool holds_volume(std::span<const uint8_t, device_block_size> block_2) {
  return holds_prodos_volume_header(decode_volume_header(block_2), cffa_volume_blocks, volume_use::read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t stated = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                    static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
  int blocks = static_cast<int>(stated % (64u * 65536u + 1));
  sparse_drive drive(data + 4, size - 4, blocks);
  partition_map map = read_partition_map(drive, holds_volume);
  if (!map.damage.empty()) {
    if (!map.partitions.empty()) std::abort();
    return 0;
  }
  const std::vector<drive_partition>& parts = map.partitions;
  if (parts.size() > static_cast<size_t>(std::max(most_map_entries, blocks / cffa_volume_blocks + 1))) std::abort();
  for (size_t i = 0; i < parts.size(); ++i) {
    const drive_partition& p = parts[i];
    if (p.number != static_cast<int>(i) + 1 || p.first_block < 0 || p.block_count < 0 ||
        p.block_count > blocks - p.first_block)
      std::abort();
    if (map.scheme == partition_scheme::cffa || !p.may_hold_volume || p.block_count == 0) continue;
    if (p.first_block == 0) std::abort();  // over the map's block
    for (size_t k = 0; k < i; ++k) {
      const drive_partition& q = parts[k];
      if (q.may_hold_volume && q.block_count > 0 && p.first_block < q.first_block + q.block_count &&
          q.first_block < p.first_block + p.block_count)
        std::abort();
    }
  }
  drive_listing listing = describe_drive(drive, map);
  if (listing.partitions.size() != parts.size()) std::abort();
  return 0;
}
