// The blocks of an image that a command has looked at, read from its block
// device the first time they are asked for. A block stays at the same address for the
// cache's life, so a view of it handed out earlier stays valid; a block changed
// in memory is simply a cached block with new bytes (the image keeps its mark).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "disk/block_device.h"
#include "disk/block_slot_index.h"

class block_cache {
 public:
  static constexpr int bytes_per_block = 512;

  // The blocks of `device`, which the cache owns.
  explicit block_cache(std::unique_ptr<block_device> device);
  // The blocks of a disk held in memory (block n at 512 n of `blocks`).
  explicit block_cache(std::vector<uint8_t> blocks);

  block_device& device() const { return *device_; }

  // The block's bytes, read from the file on first use. `block` must lie in
  // 0 .. block_count - 1.
  const uint8_t* block(int block);
  // The block's place in the cache for a caller that replaces all its 512 bytes:
  // a block not read yet is not read from the file first.
  uint8_t* block_for_overwrite(int block);

  // The block's bytes for one look: kept in the cache while it holds few
  // blocks, otherwise read through the directory window without being kept
  // (valid until the next read). For walking a directory chain: a sound
  // volume's directories fit, and a hostile one cannot fill memory with them.
  const uint8_t* passing_block(int block);
  // Whether the block's bytes are at hand without a read.
  bool holds(int block) const { return held_block(block) != nullptr; }

  // `count` consecutive blocks from `first` straight into `destination`,
  // without keeping them: for reading file contents once. Blocks already in the
  // cache (changed ones among them) are taken from it. All must lie in the image.
  void read_run(int first, int count, uint8_t* destination) const;

  // Reads these blocks (all in the image) ahead of their use, in as few reads
  // as pays: sorted, and neighbours at most `largest_prefetch_gap` blocks apart
  // in one read, so that the index blocks of many entries scattered over the
  // volume cost a read each at most, and no more bytes than they hold plus
  // short gaps. They are held apart from the cache until drop_prefetched; a
  // block asked for meanwhile is taken from them. Blocks held already are not
  // read again.
  void prefetch(std::vector<int> blocks);
  // The prefetched block, or nullptr when it was not prefetched.
  const uint8_t* prefetched(int block) const;
  void drop_prefetched();

  // Writing ahead: blocks that nothing on the volume reaches yet (a new file's)
  // go to the device before the changed blocks, through a buffer that gathers
  // consecutive blocks into one write. Without effect on a device that cannot
  // write ahead.
  void allow_write_ahead();
  bool writes_ahead() const { return writing_ahead_; }
  // Queues `count` blocks from `first` for the file (cached copies take the new
  // bytes at once). Only when writes_ahead().
  void write_ahead(int first, int count, const uint8_t* source);
  // Writes out what is queued; false when a write failed, now or before (the
  // blocks written ahead may then be missing from the file).
  [[nodiscard]] bool flush_writes();
  // Flushes, then ends the device's writing ahead; false on any failure.
  [[nodiscard]] bool finish_writes();

 private:
  uint8_t* new_slot();
  // The block's bytes in the directory window, which is moved to it if needed.
  const uint8_t* window_block(int block) const;
  // The block's bytes from wherever they are held (changed, queued,
  // prefetched, window), or nullptr when they would have to be read.
  const uint8_t* held_block(int block) const;
  // `count` blocks from `first`, from the device.
  void read_area(int first, int count, uint8_t* destination) const;

  struct free_deleter {
    void operator()(void* memory) const { std::free(memory); }
  };

  std::unique_ptr<block_device> device_;
  // Block number -> its bytes, for the blocks read or changed so far: a hash
  // table sized by them, not by the volume (a table with a slot per block
  // touched a page of memory for every few directories of a big volume).
  block_slot_index cached_;
  std::vector<std::unique_ptr<uint8_t[]>> slabs_;  // storage, never moved or freed early
  int slab_slots_left_ = 0;
  int cached_count_ = 0;
  int block_count_;
  // The last stretch of the file read ahead of a block of a directory or of the
  // bitmap: their neighbours are usually the next blocks of the same chain,
  // and one read of a few kilobytes costs hardly more than one of 512 bytes.
  mutable std::unique_ptr<uint8_t[]> window_;
  mutable int window_first_ = 0;
  mutable int window_count_ = 0;
  // The blocks of one prefetch: their numbers in ascending order, and their
  // bytes in the same order. A load prefetches a few such sets in turn.
  struct prefetched_set {
    std::vector<int> blocks;
    uint8_t* bytes;  // in the prefetch area
  };
  std::vector<prefetched_set> prefetched_;
  std::unique_ptr<uint8_t[]> prefetch_area_;
  size_t prefetch_area_used_ = 0;          // blocks
  std::unique_ptr<uint8_t[]> run_buffer_;  // what one prefetching read brings in
  // Writing ahead: the queued run of consecutive blocks and its first block.
  // A block of the queue is read from it, not from the device.
  bool writing_ahead_ = false;
  std::vector<uint8_t> queued_;
  int queued_first_ = 0;
  bool write_failed_ = false;
  void write_queued();
  const uint8_t* queued_block(int block) const;  // nullptr when not queued
  // The block's bytes when they are newer than the file's (cached or queued).
  const uint8_t* newer_than_file(int block) const;
};
