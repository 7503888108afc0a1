#include "prodos/encoded_disk_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "prodos/entry_codec.h"
#include "disk/image_journal.h"
#include "prodos/load_failure.h"
#include "prodos/volume_signature.h"
#include "disk/woz_layout.h"
#include "support/bytes.h"
#include "support/error_report.h"

namespace {

// A WOZ of a 5.25-inch disk takes about 250 KB; one of 3.5-inch or with flux
// data a few megabytes. Anything larger is no image of such a disk.
constexpr uint64_t largest_encoded_file = 64u << 20;

std::vector<uint8_t> read_whole(const image_file& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.size()));
  if (bytes.empty()) return bytes;  // an empty vector has no buffer to read into
  size_t got = file.read_at(0, bytes.data(), bytes.size());
  bytes.resize(got);
  return bytes;
}

encoded_load load_failed(const std::string& path, const std::string& cause) {
  report_load_failure(path, cause);
  return encoded_load::failed;
}

// Why a file of a fixed-size container cannot be one: the size it must have,
// and the size it has.
std::string wrong_size(const char* kind, uint64_t expected, uint64_t size) {
  char text[160];
  std::snprintf(text, sizeof text, "%s holds %llu bytes, this one holds %llu", kind,
                static_cast<unsigned long long>(expected), static_cast<unsigned long long>(size));
  return text;
}

std::string too_large(uint64_t size) {
  char text[160];
  std::snprintf(text, sizeof text, "It holds %llu bytes, more than any image of a 5.25-inch disk",
                static_cast<unsigned long long>(size));
  return text;
}

bool block_2_holds_volume(const std::vector<uint8_t>& blocks) {
  std::span<const uint8_t, 512> block_2(blocks.data() + 2 * 512, 512);
  return holds_prodos_volume_header(decode_volume_header(block_2), floppy_block_count);
}

// A .dsk holds its disk in DOS order or in ProDOS order: the order whose
// block 2 holds a volume directory header wins, DOS order when both do.
std::optional<floppy_encoding> probe_dsk_order(std::span<const uint8_t> area) {
  for (floppy_encoding order : {floppy_encoding::dos_order, floppy_encoding::prodos_order}) {
    floppy_decoding decoded = decode_floppy(order, area);
    if (decoded.refusal.empty() && block_2_holds_volume(decoded.blocks)) return order;
  }
  return std::nullopt;
}

}  // namespace

encoded_load load_encoded_disk(prodos_image& image, const image_file& file, const two_img_layout* two_img,
                               std::vector<uint8_t>& blocks) {
  const std::string& path = image.image_file_path;
  auto disk = std::make_unique<encoded_disk>();
  switch (image.image_format) {
    case image_format_do:
    case image_format_dsk:
      disk->encoding = floppy_encoding::dos_order;
      break;
    case image_format_nib:
      disk->encoding = floppy_encoding::nibbles;
      break;
    case image_format_woz:
      disk->encoding = floppy_encoding::woz;
      break;
    case image_format_2mg: {
      if (two_img->format == two_img_nibbles) {
        report_error("  Error : 2MG images of nibbles are not supported : '%s'.\n", path.c_str());
        return encoded_load::failed;
      }
      if (two_img->format != two_img_dos_order) return encoded_load::not_encoded;
      if (two_img->data_length != floppy_image_bytes)
        return load_failed(path, wrong_size("The disk of a 2MG in DOS order", floppy_image_bytes, two_img->data_length));
      disk->encoding = floppy_encoding::dos_order;
      disk->area_offset = static_cast<size_t>(two_img->data_offset);
      break;
    }
    default:
      return encoded_load::not_encoded;
  }

  // The encodings of plain sectors and nibbles have a fixed size (a 2MG's
  // header has said where its disk lies); checking it first spares reading a
  // large file that cannot be one.
  uint64_t size = file.size();
  if (image.image_format == image_format_2mg || disk->encoding == floppy_encoding::woz) {
    if (size > largest_encoded_file) return load_failed(path, too_large(size));
  } else if (disk->encoding == floppy_encoding::nibbles) {
    if (size != nib_image_bytes) return load_failed(path, wrong_size("A nibble image", nib_image_bytes, size));
  } else if (size != floppy_image_bytes) {
    return load_failed(path, wrong_size("A 5.25-inch disk image in sectors", floppy_image_bytes, size));
  }
  disk->file_bytes = read_whole(file);
  if (disk->file_bytes.size() != size) return load_failed(path, "It could not be read whole");
  std::span<const uint8_t> area(disk->file_bytes);
  area = area.subspan(disk->area_offset);
  // A 2MG may carry a comment or creator data after the disk.
  if (image.image_format == image_format_2mg) area = area.first(floppy_image_bytes);

  if (image.image_format == image_format_dsk) {
    std::optional<floppy_encoding> order = probe_dsk_order(area);
    if (!order) {
      report_error("  Error : Not a ProDOS volume : '%s'.\n", path.c_str());
      return encoded_load::failed;
    }
    disk->encoding = *order;
  }

  floppy_decoding decoded = decode_floppy(disk->encoding, area);
  if (!decoded.refusal.empty()) {
    if (decoded.not_standard_disk)
      report_error("  Error : Not a standard 16-sector 5.25-inch disk (%s) : '%s'.\n", decoded.refusal.c_str(),
                  path.c_str());
    else if (disk->encoding == floppy_encoding::woz)
      report_error("  Error : Damaged WOZ image (%s) : '%s'.\n", decoded.refusal.c_str(), path.c_str());
    else
      return load_failed(path, decoded.refusal);
    return encoded_load::failed;
  }
  for (const unreadable_sector& sector : decoded.unreadable)
    report_error("  Error : Unreadable sector %d of track %d in '%s'.\n", sector.sector, sector.track, path.c_str());
  disk->has_unreadable_sectors = !decoded.unreadable.empty();
  disk->write_protected = decoded.write_protected;
  blocks = std::move(decoded.blocks);
  image.encoded = std::move(disk);
  return encoded_load::loaded;
}

namespace {

void report_write_protected(const std::string& path) {
  report_error("  Error : Image '%s' is write-protected : nothing written (clear its write protection first).\n",
               path.c_str());
}

}  // namespace

int refuse_write_protected(const prodos_image& image) {
  if (!image.encoded || !image.encoded->write_protected) return 0;
  report_write_protected(image.image_file_path);
  return 1;
}

bool refuse_replacing_write_protected(const std::string& path) {
  if (image_format_from_path(path) != image_format_woz) return false;
  std::unique_ptr<image_file> file = image_file::open_for_reading(path);
  if (!file || file->size() > largest_encoded_file) return false;
  std::vector<uint8_t> bytes = read_whole(*file);
  woz_parse parsed = parse_woz(bytes, false);
  if (!parsed.layout || !parsed.layout->write_protected) return false;
  report_write_protected(path);
  return true;
}

int write_encoded_disk(prodos_image& image) {
  encoded_disk& disk = *image.encoded;
  const std::string& path = image.image_file_path;
  bool any_change = std::find(image.block_modified.begin(), image.block_modified.end(), 1) != image.block_modified.end();
  if (disk.write_protected) {
    if (!any_change) return 0;
    report_write_protected(path);
    return 1;
  }
  if (disk.has_unreadable_sectors) {
    if (!any_change) return 0;
    report_error("  Error : Image '%s' has unreadable sectors : nothing written.\n", path.c_str());
    return 1;
  }
  std::unique_ptr<image_file> file = image_file::open_for_update(path);
  if (!file) {
    report_image_open_for_writing_failure(path);
    return 1;
  }
  auto report_failure = [&path]() {
    report_image_write_failure(path);
    return 1;
  };
  std::vector<uint8_t> changed = disk.file_bytes;
  std::span<uint8_t> area = std::span<uint8_t>(changed).subspan(disk.area_offset);
  for (int block = 0; block < image.block_count; ++block) {
    if (!image.block_modified[static_cast<size_t>(block)]) continue;
    // A disk that decoded without an unreadable sector has every sector.
    if (!store_floppy_block(disk.encoding, area, block, image.blocks->block(block))) return report_failure();
  }
  finish_floppy_changes(disk.encoding, area);

  // Only the bytes that differ go to the file, in runs, through the journal.
  // Runs a few unchanged bytes apart (the address field and gaps between two
  // sectors) are one: writing those bytes again changes nothing, and a disk
  // rewritten whole then takes a few writes a track instead of one a sector.
  constexpr size_t joined_gap = 64;
  std::vector<image_change> runs;
  size_t at = 0;
  while (at < changed.size()) {
    if (changed[at] == disk.file_bytes[at]) {
      ++at;
      continue;
    }
    size_t first = at;
    size_t end = at + 1;  // just past the last byte that differs
    for (at = end; at < changed.size() && at - end < joined_gap; ++at)
      if (changed[at] != disk.file_bytes[at]) end = at + 1;
    runs.push_back({first, std::vector<uint8_t>(changed.begin() + static_cast<long>(first),
                                                changed.begin() + static_cast<long>(end))});
    at = end;
  }
  if (!commit_through_journal(*file, path, runs) || !file->close()) return report_failure();
  disk.file_bytes = std::move(changed);
  std::fill(image.block_modified.begin(), image.block_modified.end(), uint8_t{0});
  return 0;
}
