// The block devices under the file system: each container opened by its kind,
// read as blocks, and changed through one commit that touches the container's
// blocks and nothing else of the file (a 2MG's chunks, a WOZ's other bytes),
// with the refusals of the disks that must not be written. Judged with the
// test harness's own converters, not with the devices' codecs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "apple2/disk_images.h"
#include "disk/block_device.h"
#include "disk/container_format.h"
#include "disk/device_opening.h"
#include "disk/file_block_device.h"
#include "disk/image_file.h"
#include "disk/image_journal.h"
#include "support/disk_copy_image.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

namespace {

using test_support::pattern_bytes;
using test_support::read_file;
using test_support::temp_folder;
using test_support::write_file;

// Every .dsk is taken to hold a volume in its first order, DOS order.
const volume_header_probe any_volume = [](std::span<const uint8_t, device_block_size>) { return true; };
const volume_header_probe no_volume = [](std::span<const uint8_t, device_block_size>) { return false; };

opened_device open_path(const std::string& path, const volume_header_probe& probe = any_volume) {
  return open_block_device(image_format_from_path(path), path, image_file::open_for_reading(path), probe);
}

std::vector<uint8_t> device_blocks(const block_device& device, int first, int count) {
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * device_block_size);
  device.read_blocks(first, count, bytes.data());
  return bytes;
}

// One changed block, its bytes all `value`.
struct one_change {
  int block;
  std::vector<uint8_t> bytes;
  block_changes changes() const {
    block_changes result;
    result.journaled.push_back({block, 1});
    result.bytes = [this](int) { return bytes.data(); };
    return result;
  }
};

std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, size_t offset, size_t length) {
  return std::vector<uint8_t>(bytes.begin() + static_cast<long>(offset),
                              bytes.begin() + static_cast<long>(offset + length));
}

// A 2MG in ProDOS order with a comment after its blocks.
std::vector<uint8_t> two_img_with_comment(const std::vector<uint8_t>& blocks, const std::string& comment) {
  std::vector<uint8_t> file(64 + blocks.size() + comment.size(), 0);
  auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
  };
  std::memcpy(file.data(), "2IMGTEST", 8);
  file[8] = 64;
  file[10] = 1;
  put32(12, 1);  // ProDOS order
  put32(20, static_cast<uint32_t>(blocks.size() / 512));
  put32(24, 64);
  put32(28, static_cast<uint32_t>(blocks.size()));
  put32(32, static_cast<uint32_t>(64 + blocks.size()));
  put32(36, static_cast<uint32_t>(comment.size()));
  std::copy(blocks.begin(), blocks.end(), file.begin() + 64);
  std::copy(comment.begin(), comment.end(), file.begin() + 64 + static_cast<long>(blocks.size()));
  return file;
}

}  // namespace

TEST(FileBlockDevice, ReadsAndWritesOnlyItsByteRange) {
  temp_folder folder;
  std::string path = folder.file("range.hdv");
  // 100 bytes before the blocks, 4 blocks, 50 bytes after.
  std::vector<uint8_t> original = pattern_bytes(100 + 4 * 512 + 50, 3);
  write_file(path, original);
  file_block_device device(image_file::open_for_reading(path), path, 100, 4 * 512 + 50);
  ASSERT_EQ(device.block_count(), 4);
  EXPECT_EQ(device_blocks(device, 1, 2), slice(original, 100 + 512, 1024));

  // Block 2 written ahead, block 3 through the journal.
  ASSERT_TRUE(device.begin_write_ahead());
  std::vector<uint8_t> ahead(512, 0xA1);
  ASSERT_TRUE(device.write_ahead(2, 1, ahead.data()));
  one_change change{3, std::vector<uint8_t>(512, 0xB2)};
  block_changes changes = change.changes();
  changes.wrote_ahead = true;
  changes.finish_write_ahead = [&device] { return device.finish_write_ahead(); };
  ASSERT_EQ(device.commit(changes), device_status::done);

  std::vector<uint8_t> expected = original;
  std::fill_n(expected.begin() + 100 + 2 * 512, 512, 0xA1);
  std::fill_n(expected.begin() + 100 + 3 * 512, 512, 0xB2);
  EXPECT_EQ(read_file(path), expected);
  EXPECT_FALSE(std::filesystem::exists(journal_path_of(path)));
}

TEST(DeviceOpening, ATwoImgKeepsItsCommentWhenItsBlocksChange) {
  temp_folder folder;
  std::string path = folder.file("chunks.2mg");
  std::vector<uint8_t> blocks = pattern_bytes(6 * 512, 9);
  std::vector<uint8_t> original = two_img_with_comment(blocks, "A comment that is no block");
  write_file(path, original);
  opened_device opened = open_path(path);
  ASSERT_NE(opened.device, nullptr) << opened.cause;
  ASSERT_EQ(opened.device->block_count(), 6);  // the comment is no block
  EXPECT_EQ(device_blocks(*opened.device, 0, 6), blocks);

  one_change change{5, std::vector<uint8_t>(512, 0x5C)};
  ASSERT_EQ(opened.device->commit(change.changes()), device_status::done);
  std::vector<uint8_t> expected = original;
  std::fill_n(expected.begin() + 64 + 5 * 512, 512, 0x5C);
  EXPECT_EQ(read_file(path), expected);
}

TEST(DeviceOpening, FloppyContainersDecodeAndCommitOnlyTheChangedBlock) {
  std::vector<uint8_t> po = pattern_bytes(apple2::po_image_size, 11);
  struct container {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<uint8_t> (*back_to_po)(const std::vector<uint8_t>&);
  };
  const container containers[] = {
      {"disk.do", apple2::po_to_do(po), apple2::do_to_po},
      {"disk.dsk", apple2::po_to_do(po), apple2::do_to_po},
      {"disk.nib", apple2::po_to_nib(po), apple2::nib_to_po},
      {"disk1.woz", apple2::po_to_woz(po, 1), apple2::woz_to_po},
      {"disk2.woz", apple2::po_to_woz(po, 2), apple2::woz_to_po},
  };
  for (const container& kind : containers) {
    temp_folder folder;
    std::string path = folder.file(kind.name);
    write_file(path, kind.file);
    opened_device opened = open_path(path);
    ASSERT_NE(opened.device, nullptr) << kind.name << ": " << opened.cause;
    ASSERT_EQ(opened.device->block_count(), 280) << kind.name;
    EXPECT_EQ(device_blocks(*opened.device, 0, 280), po) << kind.name;
    EXPECT_FALSE(opened.device->write_protected()) << kind.name;

    one_change change{137, std::vector<uint8_t>(512, 0x7E)};
    ASSERT_EQ(opened.device->commit(change.changes()), device_status::done) << kind.name;
    std::vector<uint8_t> expected = po;
    std::fill_n(expected.begin() + 137 * 512, 512, 0x7E);
    std::vector<uint8_t> written = read_file(path);
    EXPECT_EQ(kind.back_to_po(written), expected) << kind.name;
    EXPECT_EQ(written.size(), kind.file.size()) << kind.name;
    // The device reads its committed blocks, and so does a device opened anew
    // (a WOZ's CRC32 matches its new bytes, or it would not open).
    EXPECT_EQ(device_blocks(*opened.device, 137, 1), slice(expected, 137 * 512, 512)) << kind.name;
    opened_device reopened = open_path(path);
    ASSERT_NE(reopened.device, nullptr) << kind.name << ": " << reopened.cause;
    EXPECT_EQ(device_blocks(*reopened.device, 0, 280), expected) << kind.name;
  }
}

TEST(DeviceOpening, DisksThatMustNotBeWrittenRefuseAChangeAndTakeNone) {
  std::vector<uint8_t> po = pattern_bytes(apple2::po_image_size, 12);
  std::vector<uint8_t> protected_woz = apple2::po_to_woz(po, 2);
  protected_woz[20 + 2] = 1;                     // INFO: write protected
  std::fill_n(protected_woz.begin() + 8, 4, 0);  // CRC32 not computed
  std::vector<uint8_t> damaged_nib = apple2::po_to_nib(po);
  apple2::break_first_data_field(damaged_nib, 4);
  std::vector<uint8_t> mismatched_dc = test_support::make_disk_copy(pattern_bytes(800 * 1024, 12));
  mismatched_dc[84 + 5000] ^= 0x10;  // the data no longer sums to the header's checksum
  struct refusing_disk {
    const char* name;
    std::vector<uint8_t> file;
    bool write_protected;
    size_t unreadable;
    device_status refusal;
    size_t checksum_mismatches = 0;
  };
  const refusing_disk disks[] = {
      {"protected.woz", protected_woz, true, 0, device_status::write_protected},
      {"damaged.nib", damaged_nib, false, 1, device_status::unreadable_sectors},
      {"mismatched.dc", mismatched_dc, false, 0, device_status::checksum_mismatch, 1},
  };
  for (const refusing_disk& disk : disks) {
    temp_folder folder;
    std::string path = folder.file(disk.name);
    write_file(path, disk.file);
    opened_device opened = open_path(path);
    ASSERT_NE(opened.device, nullptr) << disk.name << ": " << opened.cause;
    EXPECT_EQ(opened.device->write_protected(), disk.write_protected) << disk.name;
    EXPECT_EQ(opened.unreadable.size(), disk.unreadable) << disk.name;
    EXPECT_EQ(opened.checksum_mismatches.size(), disk.checksum_mismatches) << disk.name;
    EXPECT_EQ(opened.device->checksum_mismatch(), disk.checksum_mismatches != 0) << disk.name;
    EXPECT_EQ(woz_file_write_protected(path), disk.write_protected) << disk.name;
    one_change change{40, std::vector<uint8_t>(512, 0x40)};
    EXPECT_EQ(opened.device->commit(change.changes()), disk.refusal) << disk.name;
    // Nothing to write is no refusal.
    EXPECT_EQ(opened.device->commit(block_changes{}), device_status::done) << disk.name;
    EXPECT_EQ(read_file(path), disk.file) << disk.name;
  }
}

TEST(DeviceOpening, FilesThatHoldNoDiskAreRefusedWithTheirReason) {
  std::vector<uint8_t> po = pattern_bytes(apple2::po_image_size, 13);
  std::vector<uint8_t> nibble_2mg = two_img_with_comment(pattern_bytes(512, 1), "");
  nibble_2mg[12] = 2;  // format: nibbles
  struct refused_file {
    const char* name;
    std::vector<uint8_t> file;
    volume_header_probe probe;
    device_refusal refusal;
    std::string cause;
  };
  const refused_file files[] = {
      {"short.do", std::vector<uint8_t>(1000, 0), any_volume, device_refusal::unusable_file,
       "A 5.25-inch disk image in sectors holds 143360 bytes, this one holds 1000"},
      {"short.nib", std::vector<uint8_t>(1000, 0), any_volume, device_refusal::unusable_file,
       "A nibble image holds 232960 bytes, this one holds 1000"},
      {"nibbles.2mg", nibble_2mg, any_volume, device_refusal::two_img_nibbles, ""},
      {"novolume.dsk", apple2::po_to_do(po), no_volume, device_refusal::not_prodos_volume, ""},
  };
  for (const refused_file& file : files) {
    temp_folder folder;
    std::string path = folder.file(file.name);
    write_file(path, file.file);
    opened_device opened = open_path(path, file.probe);
    EXPECT_EQ(opened.device, nullptr) << file.name;
    EXPECT_EQ(opened.refusal, file.refusal) << file.name;
    EXPECT_EQ(opened.cause, file.cause) << file.name;
  }
}
