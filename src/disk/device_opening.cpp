#include "disk/device_opening.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "disk/container_format.h"
#include "disk/disk_copy_device.h"
#include "disk/disk_copy_header.h"
#include "disk/file_block_device.h"
#include "disk/floppy_device.h"
#include "disk/two_img_header.h"
#include "disk/woz_layout.h"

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

opened_device refused(device_refusal refusal, std::string cause = {}) {
  opened_device opened;
  opened.refusal = refusal;
  opened.cause = std::move(cause);
  return opened;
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

// A .dsk holds its disk in DOS order or in ProDOS order: the order whose
// block 2 holds a volume directory header wins, DOS order when both do.
std::optional<floppy_encoding> probe_dsk_order(std::span<const uint8_t> area, const volume_header_probe& holds_volume) {
  for (floppy_encoding order : {floppy_encoding::dos_order, floppy_encoding::prodos_order}) {
    floppy_decoding decoded = decode_floppy(order, area);
    if (decoded.refusal.empty() &&
        holds_volume(std::span<const uint8_t, device_block_size>(decoded.blocks.data() + 2 * device_block_size,
                                                                 device_block_size)))
      return order;
  }
  return std::nullopt;
}

// The 5.25-inch disk of a .do, .dsk, .nib, .woz, or of a 2MG in DOS order
// (`two_img`, nullptr for the others).
opened_device open_floppy(int image_format, floppy_encoding encoding, const std::string& path, const image_file& file,
                          const two_img_layout* two_img, const volume_header_probe& holds_volume) {
  // The encodings of plain sectors and nibbles have a fixed size (a 2MG's
  // header has said where its disk lies); checking it first spares reading a
  // large file that cannot be one.
  uint64_t size = file.size();
  if (two_img != nullptr || encoding == floppy_encoding::woz) {
    if (size > largest_encoded_file) return refused(device_refusal::unusable_file, too_large(size));
  } else if (encoding == floppy_encoding::nibbles) {
    if (size != nib_image_bytes)
      return refused(device_refusal::unusable_file, wrong_size("A nibble image", nib_image_bytes, size));
  } else if (size != floppy_image_bytes) {
    return refused(device_refusal::unusable_file,
                   wrong_size("A 5.25-inch disk image in sectors", floppy_image_bytes, size));
  }
  std::vector<uint8_t> file_bytes = read_whole(file);
  if (file_bytes.size() != size) return refused(device_refusal::unusable_file, "It could not be read whole");
  size_t area_offset = two_img != nullptr ? static_cast<size_t>(two_img->data_offset) : 0;
  std::span<const uint8_t> area = std::span<const uint8_t>(file_bytes).subspan(area_offset);
  // A 2MG may carry a comment or creator data after the disk.
  if (two_img != nullptr) area = area.first(floppy_image_bytes);

  if (image_format == image_format_dsk) {
    std::optional<floppy_encoding> order = probe_dsk_order(area, holds_volume);
    if (!order) return refused(device_refusal::not_prodos_volume);
    encoding = *order;
  }

  floppy_decoding decoded = decode_floppy(encoding, area);
  if (!decoded.refusal.empty()) {
    if (decoded.not_standard_disk) return refused(device_refusal::not_standard_disk, decoded.refusal);
    if (encoding == floppy_encoding::woz) return refused(device_refusal::damaged_woz, decoded.refusal);
    return refused(device_refusal::unusable_file, decoded.refusal);
  }
  opened_device opened;
  opened.unreadable = decoded.unreadable;
  opened.device = std::make_unique<floppy_device>(path, encoding, std::move(file_bytes), area_offset,
                                                  std::move(decoded));
  return opened;
}

// A 2MG: its blocks lie where its header says, and no further; what follows
// them (a comment, the creator's data) is no block of the volume.
opened_device open_two_img(const std::string& path, std::unique_ptr<image_file> file,
                           const volume_header_probe& holds_volume) {
  uint8_t header[two_img_header_bytes];
  size_t got = file->read_at(0, header, sizeof header);
  two_img_parse parsed = parse_two_img_header(std::span<const uint8_t>(header, got), file->size());
  if (!parsed.layout)
    return refused(device_refusal::unusable_file, "Its 2MG header cannot be used : " + parsed.problem);
  const two_img_layout& layout = *parsed.layout;
  if (layout.format == two_img_nibbles) return refused(device_refusal::two_img_nibbles);
  if (layout.format == two_img_dos_order) {
    if (layout.data_length != floppy_image_bytes)
      return refused(device_refusal::unusable_file,
                     wrong_size("The disk of a 2MG in DOS order", floppy_image_bytes, layout.data_length));
    return open_floppy(image_format_2mg, floppy_encoding::dos_order, path, *file, &layout, holds_volume);
  }
  opened_device opened;
  opened.device = std::make_unique<file_block_device>(std::move(file), path, layout.data_offset, layout.data_length);
  return opened;
}

// "the data sums to $0123ABCD, the header says $00000000"
std::string checksum_mismatch(const char* area, uint32_t computed, uint32_t stored) {
  char text[160];
  std::snprintf(text, sizeof text, "the %s to $%08X, the header says $%08X", area, static_cast<unsigned>(computed),
                static_cast<unsigned>(stored));
  return text;
}

// A DiskCopy image: its data read whole (the header has said it is the size
// of a 3.5-inch disk), its tags only for their checksum.
opened_device open_disk_copy(const std::string& path, const image_file& file) {
  uint8_t header[disk_copy_header_bytes];
  size_t got = file.read_at(0, header, sizeof header);
  disk_copy_parse parsed = parse_disk_copy_header(std::span<const uint8_t>(header, got), file.size());
  if (!parsed.layout)
    return refused(device_refusal::unusable_file, "Its DiskCopy 4.2 header cannot be used : " + parsed.problem);
  const disk_copy_layout& layout = *parsed.layout;
  std::vector<uint8_t> data(layout.data_size);
  std::vector<uint8_t> tags(layout.tag_size);
  if (file.read_at(layout.data_offset(), data.data(), data.size()) != data.size() ||
      (!tags.empty() && file.read_at(layout.tag_offset(), tags.data(), tags.size()) != tags.size()))
    return refused(device_refusal::unusable_file, "It could not be read whole");
  opened_device opened;
  uint32_t data_checksum = disk_copy_checksum(data);
  if (data_checksum != layout.data_checksum)
    opened.checksum_mismatches.push_back(checksum_mismatch("data sums", data_checksum, layout.data_checksum));
  uint32_t tag_checksum = disk_copy_tag_checksum(tags);
  if (tag_checksum != layout.tag_checksum)
    opened.checksum_mismatches.push_back(checksum_mismatch("tags sum", tag_checksum, layout.tag_checksum));
  opened.device = std::make_unique<disk_copy_device>(path, std::move(data), opened.checksum_mismatches.empty());
  return opened;
}

}  // namespace

opened_device open_block_device(int image_format, const std::string& path, std::unique_ptr<image_file> file,
                                const volume_header_probe& holds_volume) {
  switch (image_format) {
    case image_format_2mg: return open_two_img(path, std::move(file), holds_volume);
    case image_format_do:
    case image_format_dsk:
      return open_floppy(image_format, floppy_encoding::dos_order, path, *file, nullptr, holds_volume);
    case image_format_nib:
      return open_floppy(image_format, floppy_encoding::nibbles, path, *file, nullptr, holds_volume);
    case image_format_woz: return open_floppy(image_format, floppy_encoding::woz, path, *file, nullptr, holds_volume);
    case image_format_disk_copy: return open_disk_copy(path, *file);
    default: {
      opened_device opened;
      uint64_t size = file->size();
      opened.device = std::make_unique<file_block_device>(std::move(file), path, 0, size);
      return opened;
    }
  }
}

bool woz_file_write_protected(const std::string& path) {
  if (image_format_from_path(path) != image_format_woz) return false;
  std::unique_ptr<image_file> file = image_file::open_for_reading(path);
  if (!file || file->size() > largest_encoded_file) return false;
  std::vector<uint8_t> bytes = read_whole(*file);
  woz_parse parsed = parse_woz(bytes, false);
  return parsed.layout && parsed.layout->write_protected;
}
