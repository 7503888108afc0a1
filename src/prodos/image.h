// A loaded ProDOS image: the host file seen as 512-byte blocks, read when a
// command first needs them, with the decoded volume header, the top of the
// directory tree, the free map from the volume bitmap and the marks of the
// blocks changed in memory since loading.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "disk/block_cache.h"
#include "disk/container_format.h"
#include "disk/floppy_image.h"
#include "disk/image_file.h"
#include "disk/image_lock.h"
#include "prodos/allocation_state.h"
#include "prodos/block_maps.h"
#include "prodos/block_usage.h"
#include "prodos/entry.h"
#include "prodos/owned_entry_list.h"
#include "support/progress_listener.h"
#include "support/status.h"
#include "support/zeroed_table.h"

inline constexpr int block_size = 512;
inline constexpr int blocks_per_bitmap_block = block_size * 8;

inline constexpr int header_size_2mg = 64;

using block_bytes = std::array<uint8_t, block_size>;

struct prodos_image {
  std::string image_file_path;
  // Held for the whole command: shared while it reads, exclusive when it
  // changes the image. Declared first, so that it is let go last.
  std::unique_ptr<image_lock> lock;
  int image_format = 0;
  // The blocks read so far and the changed ones, over the image's block
  // device (blocks->device()), which every read and write goes through.
  // Reading fills it, so it is reached through a pointer.
  std::unique_ptr<block_cache> blocks;
  int block_count = 0;
  int free_block_count = 0;
  zeroed_table<uint8_t> block_modified;  // per block: 1 when changed in memory
  volume_directory_header volume_header;
  std::vector<uint8_t> free_map;  // 1 = free in the bitmap; block_count + 8 slots
  // Every live entry of the volume, owned here: each folder in folder_list,
  // every other entry in file_list, in the order in which the tree scan met
  // them, then those added since. The sorted arrays below and each folder's
  // own arrays refer to them.
  owned_entry_list file_list;
  owned_entry_list folder_list;
  entry_array root_files;       // sorted by name
  entry_array root_folders;     // sorted by name
  allocation_state allocation;  // what block allocation and slot search remember
  block_usage usage;            // who uses each block: built on first need (block_usage.h)
  // Reads of blocks beyond the end of the image, which give zeros: a command
  // that copies contents out compares it before and after a file, so that a
  // truncated image never passes for one whose files hold zeros.
  mutable int64_t blocks_read_past_end = 0;
  // The sectors of a decoded disk that read as zeros, and the checksums of the
  // image (a DiskCopy image's) that its data does not match: the volume loads,
  // the command says so (damage_seen_on_reading), and nothing is written back.
  std::vector<unreadable_sector> unreadable_sectors;
  std::vector<std::string> checksum_mismatches;
};

// Locks the image (a command that will change it asks for an exclusive lock),
// finishes or throws away what a command killed on it left in its journal,
// then reads, decodes and scans it. Fails with the messages that say why when
// the file cannot be used: unsupported (an unknown extension, a kind of disk
// not handled), not_found, unreadable, damaged, refused or write_failed (a
// journal that could not be dealt with). `progress` hears that the lock is
// awaited, or that a journal is read through. `argument` is the image file,
// or one partition of a partitioned drive file (disk/image_argument.h). Given
// a partitioned drive without a partition named, fills `partitions` when
// given (and fails without a message), or refuses with the partitions' names.
struct drive_listing;
result<std::unique_ptr<prodos_image>> load_image(const std::string& argument, block_lists lists = block_lists::kept,
                                                 host_lock_mode mode = host_lock_mode::shared,
                                                 const progress_listener& progress = {},
                                                 drive_listing* partitions = nullptr);

// A volume that the program built in memory (`blocks`, the whole volume:
// the files of an archive laid out as a volume), read as load_image reads an
// image file's. `name` names it in messages, as the command line named the
// file it was built from, of kind `image_format`; `lock` is held on that file.
std::unique_ptr<prodos_image> load_memory_volume(std::vector<uint8_t> blocks, const std::string& name, int image_format,
                                                 std::unique_ptr<image_lock> lock);

// Another partition of the drive file that `held` was loaded from (the
// argument names the file and the partition), under the lock that `held`
// holds, which must outlive it: for a command that reads one partition of a
// drive and changes another, where a second lock of the file would wait for
// the first. Fails as load_image does.
result<std::unique_ptr<prodos_image>> load_beside(const prodos_image& held, const std::string& argument,
                                                  block_lists lists = block_lists::kept);

// Damaged, with "  Error : Unreadable sector <s> of track <t> in '<path>'."
// for each sector of a decoded disk that read as zeros, and "  Error :
// Checksum mismatch in '<path>' (...) : the volume is read as it is, and
// never written." for each checksum of the image that does not match its
// data; success when there is neither.
status damage_seen_on_reading(const prodos_image& image);

// The lock alone, with any journal dealt with as load_image does: for a command
// that replaces the image whole. Fails with not_found and no message when the
// image is missing, or with the message of a journal that cannot be dealt
// with. A journal that the image or its folder will not take (a read-only file
// system) refuses an exclusive lock; a shared one goes on after telling
// `progress` so, with the journal's changes in `unapplied` for the image to
// be read through (when given).
result<std::unique_ptr<image_lock>> lock_image(const std::string& path, host_lock_mode mode,
                                               std::vector<image_change>* unapplied = nullptr,
                                               const progress_listener& progress = {});

// Write failed, with "  Error : Impossible to write Prodos image '<path>'.",
// then the host's reason on a line of its own: "  Reason : No space left on
// device.", in one message.
status image_write_failure(const std::string& path);
// The same for "  Error : Impossible to open Prodos image '<path>' for writing.".
status image_open_for_writing_failure(const std::string& path);

// Writes the changed blocks back through the image's block device (for an
// encoded disk: the sectors of the changed blocks) so that a kill or a power cut at any point
// leaves the old volume or the new one: the blocks written ahead reach the
// disk first, then the changed blocks go through the image's journal (see
// image_journal.h). Success when done; write_failed when the file cannot be
// opened or written (the marks stay, and the volume in the file is the old
// one, or the new one once the journal is replayed). When a block written
// ahead did not reach the file, no changed block is written: nothing then
// leads to it. A write-protected disk, or one with unreadable sectors, is not
// written (refused) when a block changed.
status write_image(prodos_image& image);

// Read-only view of a block; a block beyond the image reads as 512 zeros (and
// is counted in blocks_read_past_end, as by every read below). The
// view stays valid as long as the image (a later write_block changes its bytes).
std::span<const uint8_t, block_size> block_view(const prodos_image& image, int block);

// The same bytes for one look, valid until the next read from the image: kept
// in the cache while it holds few blocks, read without being kept once it
// holds many. For walking a directory chain.
std::span<const uint8_t, block_size> passing_block_view(const prodos_image& image, int block);

// `count` consecutive blocks from `first` into `destination` (512 count bytes),
// read once without being kept: for copying file contents out. Blocks beyond
// the image read as zeros.
void read_block_run(const prodos_image& image, int first, int count, uint8_t* destination);

// Copies a block out; beyond the image the copy is zeros.
void read_block(const prodos_image& image, int block, uint8_t* destination);
block_bytes read_block(const prodos_image& image, int block);

// Lets the adding commands write a new file's blocks ahead of the changed
// blocks (see write_claimed_blocks). Without effect when the file cannot be
// opened for writing: write_image then says so.
void allow_write_ahead(prodos_image& image);

// Copies 512 bytes into the block and marks it changed; ignored beyond the image.
void write_block(prodos_image& image, int block, const uint8_t* source);

// Fills free_map and free_block_count from the volume bitmap.
void decode_free_map(prodos_image& image);

inline bool block_in_image(const prodos_image& image, int block) { return block >= 0 && block < image.block_count; }

// A block a file names but the image lacks, which reads as zeros: counted.
inline void count_read_past_end(const prodos_image& image, int blocks = 1) { image.blocks_read_past_end += blocks; }

// The first block from `from` up to `end` whose byte in a table of one byte
// per block holding 0 or 1 (the free map, the changed marks) is 1, or `end`
// when there is none. memchr looks at many bytes at a time.
inline int next_marked_block(const uint8_t* marks, int from, int end) {
  if (from >= end) return end;
  const void* found = std::memchr(marks + from, 1, static_cast<size_t>(end - from));
  return found == nullptr ? end : static_cast<int>(static_cast<const uint8_t*>(found) - marks);
}
