#include "prodos/image.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "archive/disk_archive_device.h"
#include "disk/device_opening.h"
#include "disk/floppy_sectors.h"
#include "disk/image_file.h"
#include "disk/image_journal.h"
#include "disk/memory_block_device.h"
#include "host/host_failure.h"
#include "prodos/drive_volumes.h"
#include "prodos/entry_codec.h"
#include "prodos/entry_decoding.h"
#include "prodos/load_failure.h"
#include "prodos/tree_scan.h"
#include "prodos/volume_signature.h"
#include "prodos/write_protection.h"
#include "support/abandoned_temporaries.h"
#include "support/bytes.h"

namespace {

constexpr block_bytes zero_block{};

// A bitmap byte as eight bytes of the free map: its highest bit (the first
// of its eight blocks) first.
constexpr auto bit_bytes = [] {
  std::array<std::array<uint8_t, 8>, 256> table{};
  for (int bits = 0; bits < 256; ++bits)
    for (int bit = 0; bit < 8; ++bit)
      table[static_cast<size_t>(bits)][static_cast<size_t>(bit)] = (bits >> (7 - bit)) & 1;
  return table;
}();
// How many of its eight blocks a bitmap byte marks free.
constexpr auto free_bits_in_byte = [] {
  std::array<uint8_t, 256> counts{};
  for (unsigned bits = 0; bits < 256; ++bits) counts[bits] = static_cast<uint8_t>(std::popcount(bits));
  return counts;
}();

// Runs of consecutive changed blocks for which `wanted` holds (adding a large
// file changes thousands of neighbouring blocks). Their bytes stay in the
// cache until they are written: a changed block is always there, write_block
// put it there.
template <typename block_filter>
std::vector<block_run> changed_block_runs(const prodos_image& image, block_filter wanted) {
  constexpr int longest_run = 256;
  auto taken = [&](int block) { return image.block_modified[static_cast<size_t>(block)] && wanted(block); };
  std::vector<block_run> runs;
  int block = 0;
  while (block < image.block_count) {
    // A change touches a few blocks of a volume of thousands: the marks are
    // searched for, not looked at one by one.
    block = next_marked_block(&image.block_modified[0], block, image.block_count);
    if (block == image.block_count) break;
    if (!wanted(block)) {
      ++block;
      continue;
    }
    int first = block;
    while (block < image.block_count && block - first < longest_run && taken(block)) ++block;
    runs.push_back({first, block - first});
  }
  return runs;
}

// A block this run claimed and never released was free and used by nothing
// when the volume was loaded: nothing in the old volume reaches it.
bool unreached_by_old_volume(const prodos_image& image, int block) {
  const std::vector<uint8_t>& claimed = image.allocation.claimed;
  const std::vector<uint8_t>& released = image.allocation.released;
  size_t slot = static_cast<size_t>(block);
  return !claimed.empty() && claimed[slot] != 0 && (released.empty() || released[slot] == 0);
}

// "  Reason : <the system's message>.\n" after a line that reports a failed
// write, on a line of its own so that the line before stays as it always was;
// nothing when the host gave no reason.
std::string reason_line() {
  std::string reason = host_failure_reason();
  return reason.empty() ? std::string() : "  Reason : " + reason + ".\n";
}

// " (<the system's message>)", or nothing.
std::string reason_in_parentheses() {
  std::string reason = host_failure_reason();
  return reason.empty() ? std::string() : " (" + reason + ")";
}

bool holds_floppy_volume(std::span<const uint8_t, block_size> block_2) {
  return holds_prodos_volume_header(decode_volume_header(block_2), floppy_block_count);
}

// Why an image file has no usable block device.
status device_refusal_failure(const std::string& path, const opened_device& opened) {
  switch (opened.refusal) {
    case device_refusal::none:
    case device_refusal::unusable_file: return load_failure(status_code::damaged, path, opened.cause);
    case device_refusal::two_img_nibbles:
      return status::failure_formatted(status_code::unsupported,
                                       "  Error : 2MG images of nibbles are not supported : '%s'.\n", path.c_str());
    case device_refusal::not_prodos_volume:
      return status::failure_formatted(status_code::unsupported, "  Error : Not a ProDOS volume : '%s'.\n",
                                       path.c_str());
    case device_refusal::not_standard_disk:
      return status::failure_formatted(status_code::unsupported,
                                       "  Error : Not a standard 16-sector 5.25-inch disk (%s) : '%s'.\n",
                                       opened.cause.c_str(), path.c_str());
    case device_refusal::damaged_woz:
      return status::failure_formatted(status_code::damaged, "  Error : Damaged WOZ image (%s) : '%s'.\n",
                                       opened.cause.c_str(), path.c_str());
  }
  return load_failure(status_code::damaged, path, opened.cause);
}

// Why an image file could not be locked or opened for reading:
// missing, a folder, no permission, or a journal that could not be dealt with.
status open_failure(const std::string& path) {
  bool journal_left = host_path_status(path).kind == host_entry_kind::regular_file &&
                      host_path_status(journal_path_of(path)).kind != host_entry_kind::missing;
  if (journal_left)
    return load_failure(status_code::write_failed, path,
                        "What an interrupted command left in its journal could not be written");
  status_code code = host_path_status(path).kind == host_entry_kind::missing ? status_code::not_found
                                                                             : status_code::unreadable;
  return load_failure(code, path, image_file::open_problem(path));
}

// Reads the volume header, the tree and the free map of the volume on `device`.
void read_volume(prodos_image& image, std::unique_ptr<block_device> device, block_lists lists);

}  // namespace

status image_write_failure(const std::string& path) {
  return status::failure_formatted(status_code::write_failed, "  Error : Impossible to write Prodos image '%s'.\n%s",
                                   path.c_str(), reason_line().c_str());
}

status image_open_for_writing_failure(const std::string& path) {
  return status::failure_formatted(status_code::write_failed,
                                   "  Error : Impossible to open Prodos image '%s' for writing.\n%s", path.c_str(),
                                   reason_line().c_str());
}

result<std::unique_ptr<image_lock>> lock_image(const std::string& path, host_lock_mode mode,
                                               std::vector<image_change>* unapplied,
                                               const progress_listener& progress) {
  std::unique_ptr<image_lock> lock = image_lock::acquire(path, mode, progress);
  // No message: the caller names the image that is not there in its own words.
  if (!lock) return status::failure(status_code::not_found, "");
  std::string journal = journal_path_of(path);
  if (host_path_status(journal).kind == host_entry_kind::missing) return lock;
  // Finishing a killed command's write-back changes the image: only alone.
  if (mode == host_lock_mode::shared) lock->change_mode(host_lock_mode::exclusive, progress);
  host_forget_failure();
  std::vector<image_change> changes;
  journal_recovery recovery = recover_from_journal(path, &changes);
  if (recovery == journal_recovery::failed) return image_write_failure(path);
  if (recovery == journal_recovery::left) {
    // A change on top of a write-back still to be finished would be lost
    // with it; a reading command reads the volume as the journal leaves it.
    if (mode == host_lock_mode::exclusive || unapplied == nullptr)
      return status::failure_formatted(status_code::refused,
                                       "  Error : Journal '%s' cannot be applied to image '%s'%s : nothing changed.\n",
                                       journal.c_str(), path.c_str(), reason_in_parentheses().c_str());
    // A progress line, which a JSON listing leaves out of its document. A
    // torn or foreign journal changes nothing.
    if (!changes.empty() && progress)
      progress("  - Journal '" + journal + "' still to be applied" + reason_in_parentheses() +
               " : the volume is read as it leaves it.\n");
    *unapplied = std::move(changes);
  }
  if (mode == host_lock_mode::shared) lock->change_mode(host_lock_mode::shared, progress);
  return lock;
}

namespace {

// The rest of a load once the file is locked: the block device of the
// container, the volume of it that `named` chooses, then the scan.
result<std::unique_ptr<prodos_image>> open_volume(std::unique_ptr<prodos_image> image, const image_argument& named,
                                                  const std::string& argument, block_lists lists,
                                                  drive_listing* partitions, std::vector<image_change> unapplied) {
  const std::string& path = named.file;
  opened_device opened;
  if (image->image_format == image_format_shrinkit) {
    // Never written, so never journaled: the disk expanded from the archive.
    result<std::unique_ptr<block_device>> disk = open_shrinkit_disk(path);
    if (!disk.ok()) return disk.take_error();
    opened.device = disk.take_value();
  } else {
    std::unique_ptr<image_file> file = image_file::open_for_reading(path);
    if (!file) return open_failure(path);
    // A journal that could not be applied is read through: the volume as it leaves it.
    file->read_through(std::move(unapplied));
    opened = open_block_device(image->image_format, path, std::move(file), holds_floppy_volume);
    if (!opened.device) return device_refusal_failure(path, opened);
  }
  volume_choice chosen = choose_volume(std::move(opened.device), named, argument, partitions);
  // A drive listed instead of loaded fails without a message: the caller shows `partitions`.
  if (!chosen.device) return status::failure(status_code::refused, chosen.refusal);
  opened.device = std::move(chosen.device);
  image->unreadable_sectors = std::move(opened.unreadable);
  image->checksum_mismatches = std::move(opened.checksum_mismatches);
  read_volume(*image, std::move(opened.device), lists);
  return image;
}

}  // namespace

result<std::unique_ptr<prodos_image>> load_image(const std::string& argument, block_lists lists, host_lock_mode mode,
                                                 const progress_listener& progress, drive_listing* partitions) {
  // The messages name the image as the command line does; the file is what it opens.
  image_argument named = split_image_argument(argument);
  const std::string& path = named.file;
  auto image = std::make_unique<prodos_image>();
  image->image_file_path = argument;
  image->image_format = image_format_from_path(path);
  if (image->image_format == 0)
    return status::failure_formatted(status_code::unsupported, "  Error, Unknown image file format : '%s'.\n",
                                     path.c_str());

  remove_abandoned_temporaries_beside(path);
  std::vector<image_change> unapplied;
  result<std::unique_ptr<image_lock>> locked = lock_image(path, mode, &unapplied, progress);
  if (!locked.ok()) {
    // The journal's own message first when it is why; otherwise the image
    // could not be opened, and the load says why with its own code.
    status failed = locked.take_error();
    if (failed.messages().empty()) return open_failure(path);
    return failed.then(open_failure(path));
  }
  image->lock = locked.take_value();
  return open_volume(std::move(image), named, argument, lists, partitions, std::move(unapplied));
}

result<std::unique_ptr<prodos_image>> load_beside(const prodos_image& held, const std::string& argument,
                                                  block_lists lists) {
  image_argument named = split_image_argument(argument);
  auto image = std::make_unique<prodos_image>();
  image->image_file_path = argument;
  image->image_format = held.image_format;
  // No lock of its own: `held` holds the file's, and its load dealt with any journal.
  return open_volume(std::move(image), named, argument, lists, nullptr, {});
}

std::unique_ptr<prodos_image> load_memory_volume(std::vector<uint8_t> blocks, const std::string& name, int image_format,
                                                 std::unique_ptr<image_lock> lock) {
  auto image = std::make_unique<prodos_image>();
  image->image_file_path = name;
  image->image_format = image_format;
  image->lock = std::move(lock);
  read_volume(*image, std::make_unique<memory_block_device>(std::move(blocks)), block_lists::kept);
  return image;
}

namespace {

void read_volume(prodos_image& image, std::unique_ptr<block_device> device, block_lists lists) {
  image.block_count = device->block_count();
  image.blocks = std::make_unique<block_cache>(std::move(device));

  size_t count = static_cast<size_t>(image.block_count);
  image.free_map.assign(count + 8, 0);
  image.block_modified = zeroed_table<uint8_t>(count);
  // The owner tables stay empty (no block has an owner) until the volume
  // check fills them: only it uses them, and listing need not pay for them.

  image.volume_header = decode_volume_header(block_view(image, 2));
  scan_volume_tree(image, lists);
  decode_free_map(image);
}

}  // namespace

status damage_seen_on_reading(const prodos_image& image) {
  status found;
  for (const unreadable_sector& sector : image.unreadable_sectors)
    found.then(status::failure_formatted(status_code::damaged, "  Error : Unreadable sector %d of track %d in '%s'.\n",
                                         sector.sector, sector.track, image.image_file_path.c_str()));
  // A rescuer reads what is there; the exit code tells that it may be damaged.
  for (const std::string& mismatch : image.checksum_mismatches)
    found.then(status::failure_formatted(
        status_code::damaged,
        "  Error : Checksum mismatch in '%s' (%s) : the volume is read as it is, and never written.\n",
        image.image_file_path.c_str(), mismatch.c_str()));
  return found;
}

std::span<const uint8_t, block_size> block_view(const prodos_image& image, int block) {
  if (!block_in_image(image, block)) {
    count_read_past_end(image);
    return std::span<const uint8_t, block_size>(zero_block);
  }
  return std::span<const uint8_t, block_size>(image.blocks->block(block), block_size);
}

std::span<const uint8_t, block_size> passing_block_view(const prodos_image& image, int block) {
  if (!block_in_image(image, block)) {
    count_read_past_end(image);
    return std::span<const uint8_t, block_size>(zero_block);
  }
  return std::span<const uint8_t, block_size>(image.blocks->passing_block(block), block_size);
}

void read_block_run(const prodos_image& image, int first, int count, uint8_t* destination) {
  // Only the blocks inside the image come from the file; the others are zeros.
  auto at = [&](int block) { return destination + static_cast<ptrdiff_t>(block - first) * block_size; };
  int start = std::max(first, 0);
  int end = std::min(first + count, image.block_count);
  count_read_past_end(image, count - std::max(end - start, 0));
  if (start >= end) {
    std::fill(at(first), at(first + count), 0);
    return;
  }
  std::fill(at(first), at(start), 0);
  image.blocks->read_run(start, end - start, at(start));
  std::fill(at(end), at(first + count), 0);
}

void read_block(const prodos_image& image, int block, uint8_t* destination) {
  auto view = block_view(image, block);
  std::copy(view.begin(), view.end(), destination);
}

block_bytes read_block(const prodos_image& image, int block) {
  block_bytes copy;
  read_block(image, block, copy.data());
  return copy;
}

void allow_write_ahead(prodos_image& image) { image.blocks->allow_write_ahead(); }

void write_block(prodos_image& image, int block, const uint8_t* source) {
  if (!block_in_image(image, block)) return;
  std::copy(source, source + block_size, image.blocks->block_for_overwrite(block));
  image.block_modified[static_cast<size_t>(block)] = 1;
}

void decode_free_map(prodos_image& image) {
  int bitmap_blocks = round_up_divide(image.block_count, blocks_per_bitmap_block);
  int block = 0;
  int free_count = 0;
  uint8_t* free_map = image.free_map.data();
  for (int k = 0; k < bitmap_blocks && block < image.block_count; ++k) {
    auto bitmap = block_view(image, image.volume_header.bitmap_block + k);
    // Whole bytes of the bitmap eight blocks at a time; the last few blocks
    // of the volume bit by bit.
    for (int byte = 0; byte < block_size && block + 8 <= image.block_count; ++byte, block += 8) {
      uint8_t bits = bitmap[static_cast<size_t>(byte)];
      std::memcpy(free_map + block, bit_bytes[bits].data(), 8);
      free_count += free_bits_in_byte[bits];
    }
    int byte = (block - k * blocks_per_bitmap_block) / 8;
    for (int bit = 7; byte < block_size && bit >= 0 && block < image.block_count; --bit, ++block) {
      int is_free = (bitmap[static_cast<size_t>(byte)] >> bit) & 1;
      free_map[block] = static_cast<uint8_t>(is_free);
      free_count += is_free;
    }
  }
  image.free_block_count = free_count;
}

status write_image(prodos_image& image) {
  host_forget_failure();
  block_changes changes;
  changes.wrote_ahead = image.blocks->writes_ahead();
  if (changes.wrote_ahead)
    changes.unreached = changed_block_runs(image,
                                           [&image](int block) { return unreached_by_old_volume(image, block); });
  changes.journaled = changed_block_runs(image, [&image, &changes](int block) {
    return !changes.wrote_ahead || !unreached_by_old_volume(image, block);
  });
  changes.bytes = [&image](int block) { return image.blocks->block(block); };
  changes.finish_write_ahead = [&image] { return image.blocks->finish_writes(); };
  const std::string& path = image.image_file_path;
  switch (image.blocks->device().commit(changes)) {
    case device_status::done: break;
    case device_status::cannot_open: return image_open_for_writing_failure(path);
    case device_status::write_failed: return image_write_failure(path);
    case device_status::write_protected: return write_protected_failure(path);
    case device_status::unreadable_sectors:
      return status::failure_formatted(status_code::refused,
                                       "  Error : Image '%s' has unreadable sectors : nothing written.\n",
                                       path.c_str());
    case device_status::checksum_mismatch: return checksum_mismatch_failure(path);
  }
  std::fill(image.block_modified.begin(), image.block_modified.end(), uint8_t{0});
  return {};
}
