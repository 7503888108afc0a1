// Any bytes as a DiskCopy 4.2 image: the first byte picks what is done, the
// rest is the file's beginning. Its header parsed on its own (every area it
// takes lies inside the bytes); the file padded with zeros to the size its
// header gives, when that is the size of a 3.5-inch disk, and, when the first
// byte's low bit is set, both checksums made to match (else a header that
// does not match its data is read and never written); then loaded as the
// commands load it, listed and checked, and for a ProDOS volume block 2
// written back with its last byte changed, after which the header's checksum
// must match the file's data (or, for a header that did not match, the file
// be as it was).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "disk/disk_copy_header.h"
#include "fuzz/fuzz_session.h"
#include "inspect/catalog.h"
#include "inspect/volume_check.h"
#include "prodos/volume_signature.h"

namespace {

// The largest file of a 1440 KB disk with 12 tag bytes a block.
constexpr uint64_t largest_padded_file = disk_copy_header_bytes + 1474560 + 2880 * 12;

uint32_t read_be32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
         static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

void write_be32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

std::vector<uint8_t> read_whole_file(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) std::abort();
  uint8_t buffer[1 << 16];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  return bytes;
}

// Whether the header at the start of `file` parses and its data checksum
// matches the data that follows it.
bool data_checksum_matches(const std::vector<uint8_t>& file) {
  disk_copy_parse parsed = parse_disk_copy_header(file, file.size());
  if (!parsed.layout) return false;
  std::span<const uint8_t> data = std::span<const uint8_t>(file).subspan(parsed.layout->data_offset(),
                                                                         parsed.layout->data_size);
  return disk_copy_checksum(data) == parsed.layout->data_checksum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_session::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t mode = data[0];
  std::vector<uint8_t> file(data + 1, data + size);

  disk_copy_parse parsed = parse_disk_copy_header(file, file.size());
  if (parsed.layout) {
    const disk_copy_layout& layout = *parsed.layout;
    if (layout.data_size % 512 != 0 || layout.tag_offset() + layout.tag_size > file.size()) std::abort();
  } else if (parsed.problem.empty()) {
    std::abort();  // a refusal says why
  }

  if (file.size() >= disk_copy_header_bytes) {
    uint64_t claimed = disk_copy_header_bytes + static_cast<uint64_t>(read_be32(file, 0x40)) + read_be32(file, 0x44);
    if (claimed <= largest_padded_file && claimed > file.size()) file.resize(static_cast<size_t>(claimed), 0);
    disk_copy_parse padded = parse_disk_copy_header(file, file.size());
    if ((mode & 1) != 0 && padded.layout) {
      std::span<const uint8_t> bytes(file);
      write_be32(file, 0x48, disk_copy_checksum(bytes.subspan(padded.layout->data_offset(), padded.layout->data_size)));
      write_be32(file, 0x4C,
                 disk_copy_tag_checksum(bytes.subspan(padded.layout->tag_offset(), padded.layout->tag_size)));
    }
  }

  std::string path = (fuzz_session::the_scratch().folder / "input.dc").string();
  fuzz_session::write_file(path, file);
  bool matched = data_checksum_matches(file);
  if (auto image = load_image(path).value_or(nullptr)) {
    print_catalog(*image, 1);
    check_volume(*image, 1);
    if (holds_prodos_volume(*image)) {
      std::span<const uint8_t, 512> old = block_view(*image, 2);
      std::vector<uint8_t> block(old.begin(), old.end());
      block[511] ^= 0x5A;
      write_block(*image, 2, block.data());
      bool written = write_image(*image).ok();
      // A header that matched still matches; one that did not is not written.
      std::vector<uint8_t> after = read_whole_file(path);
      if (written && !data_checksum_matches(after)) std::abort();
      if (!matched && after != file) std::abort();
    }
  }
  return 0;
}
