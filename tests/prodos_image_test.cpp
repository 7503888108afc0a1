// Loading images, block access, the free map and writing changed blocks back.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "prodos/block_maps.h"
#include "prodos/image.h"
#include "prodos/path_lookup.h"
#include "support/status_checks.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

// Saves generated volumes or raw bytes to real files in a temporary folder, loads them, and checks
// what the loaded image reports, reads and writes. Most tests go through a volume builder, then a
// file, then the image, and compare blocks in memory with bytes on disk. Several change the file
// after loading, which separates what the image holds from what it fetches later. The folder is
// the only state the fixture holds; each test builds its own images there.
class ImageTest : public ::testing::Test {
 protected:
  // A failed load becomes a null pointer, so callers assert the result before using it. Calling it
  // again with the default name overwrites the previous disk.po.
  std::unique_ptr<prodos_image> load(const volume_builder& volume, const std::string& name = "disk.po") {
    volume.save(folder.file(name));
    return load_image(folder.file(name)).value_or(nullptr);
  }

  temp_folder folder;
};

}  // namespace

// The comparison ignores case and needs the whole last extension: "a.d" and "a.dsk2" give 0
// although they resemble known ones. A dot in a folder name, as in "my.folder/disk", does not
// count.
TEST_F(ImageTest, ContainerKindComesFromTheLastExtension) {
  struct extension_case {
    const char* path;
    int format;
  };
  const extension_case cases[] = {
      {"disk.po", image_format_po},
      {"DISK.PO", image_format_po},
      {"Disk.Po", image_format_po},
      {"a.2mg", image_format_2mg},
      {"a.HDV", image_format_hdv},
      {"disk.po.bak", 0},
      {"disk", 0},
      {"my.folder/disk", 0},
      {"a.do", image_format_do},
      {"A.DSK", image_format_dsk},
      {"a.Nib", image_format_nib},
      {"a.WOZ", image_format_woz},
      {"a.woz.bak", 0},
      {"a.d", 0},
      {"a.dsk2", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(image_format_from_path(c.path), c.format) << c.path;
}

TEST_F(ImageTest, BlockCountIgnoresAPartialBlockAndTheTwoImgHeader) {
  volume_builder volume(280);
  std::vector<uint8_t> bytes = volume.bytes();
  // 100 bytes is less than a block, so the count must round down to 280.
  bytes.insert(bytes.end(), 100, 0xAA);
  write_file(folder.file("disk.hdv"), bytes);
  auto hdv = load_image(folder.file("disk.hdv")).value_or(nullptr);
  ASSERT_TRUE(hdv);
  EXPECT_EQ(hdv->block_count, 280);

  volume.save_2mg(folder.file("disk.2mg"));
  auto two_img = load_image(folder.file("disk.2mg")).value_or(nullptr);
  ASSERT_TRUE(two_img);
  EXPECT_EQ(two_img->block_count, 280);
  // The count alone would not expose a header read as data, since a header shorter than a block
  // also rounds away. Finding the volume name shows that block 2 is read from the right offset.
  EXPECT_EQ(two_img->volume_header.volume_name, "VOL");
}

TEST_F(ImageTest, FreeMapReadsOnlyTheBitsOfExistingBlocks) {
  struct size_case {
    int blocks;
    int expected_free;
  };
  // The builder marks blocks 0-5 and the bitmap blocks used.
  const size_case cases[] = {{280, 273}, {300, 293}, {4096, 4089}, {4097, 4088}};
  for (const auto& c : cases) {
    volume_builder volume(c.blocks);
    // One bitmap block covers 4096 blocks, so 4097 needs a second and blocks 0-7 are in use.
    // Clearing the single bit in that second block gives 4097 - 8 - 1 = 4088, a total that depends
    // on it being read.
    if (c.blocks == 4097) volume.set_free(4096, false);
    auto image = load(volume);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->free_block_count, c.expected_free) << c.blocks;
    // The map has eight entries more than the image has blocks; the next test checks that they
    // stay 0.
    EXPECT_EQ(image->free_map.size(), static_cast<size_t>(c.blocks + 8));
  }
}

TEST_F(ImageTest, FreeMapTakesEachBitmapBitInOrderUpToTheLastBlock) {
  // 301 blocks: 37 whole bitmap bytes, then five bits of the 38th; the rest of
  // that byte and of the block are set, as if free, and must be ignored.
  volume_builder volume(301);
  for (int block : {9, 14, 16, 298, 300}) volume.set_free(block, false);
  uint8_t* bitmap = volume.block(6);
  // The highest bit of a bitmap byte stands for its lowest block. Byte 37 starts at block 296, so
  // mask 0x07 sets the bits for blocks 301-303, just past the end.
  bitmap[37] |= 0x07;
  std::fill(bitmap + 38, bitmap + 512, uint8_t{0xFF});
  auto image = load(volume);
  ASSERT_TRUE(image);
  const std::vector<std::pair<int, int>> expected = {{6, 0},   {7, 1},   {8, 1},   {9, 0},   {13, 1},  {14, 0},
                                                     {15, 1},  {16, 0},  {17, 1},  {296, 1}, {297, 1}, {298, 0},
                                                     {299, 1}, {300, 0}, {301, 0}, {303, 0}, {308, 0}};
  for (const auto& [block, free] : expected) EXPECT_EQ(image->free_map[static_cast<size_t>(block)], free) << block;
  // Seven blocks are taken by 0-5 and the bitmap at 6, five more by the loop above, leaving 289.
  EXPECT_EQ(image->free_block_count, 301 - 7 - 5);
}

TEST_F(ImageTest, BitmapBeyondTheImageMeansEveryBlockInUse) {
  volume_builder volume(280);
  // The pointer is stored low byte first, and the volume header begins 4 bytes into block 2. Block
  // 32767 is far outside 280 blocks, so no bitmap can be read and nothing may be offered as free.
  volume.block(2)[4 + 35] = 0xFF;  // bitmap pointer 0x7FFF
  volume.block(2)[4 + 36] = 0x7F;
  auto image = load(volume);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->free_block_count, 0);
}

TEST_F(ImageTest, ShortImageLoadsAsAnEmptyVolume) {
  // 700 bytes hold one whole block, so block 2 with the volume header is absent. The load still
  // succeeds, with an empty name and no files.
  write_file(folder.file("short.po"), std::vector<uint8_t>(700, 0x55));
  auto image = load_image(folder.file("short.po")).value_or(nullptr);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->block_count, 1);
  EXPECT_EQ(image->volume_header.volume_name, "");
  EXPECT_TRUE(image->root_files.empty());
  write_file(folder.file("empty.po"), {});
  EXPECT_TRUE(load_image(folder.file("empty.po")).value_or(nullptr));
}

TEST_F(ImageTest, BlocksBeyondTheEndReadAsZerosAndAreNeverWritten) {
  auto image = load(volume_builder(280));
  ASSERT_TRUE(image);
  block_bytes ones;
  ones.fill(1);
  // Blocks run from 0 to 279, so 280 is the first one outside. The write must be dropped without
  // marking a block as modified.
  write_block(*image, 280, ones.data());
  EXPECT_EQ(read_block(*image, 280), block_bytes{});
  EXPECT_EQ(std::count(image->block_modified.begin(), image->block_modified.end(), 1), 0);
}

TEST_F(ImageTest, WriteImageWritesOnlyMarkedBlocksAndKeepsTheTail) {
  volume_builder volume(280);
  std::vector<uint8_t> bytes = volume.bytes();
  bytes.insert(bytes.end(), 100, 0xAA);
  write_file(folder.file("disk.hdv"), bytes);
  auto image = load_image(folder.file("disk.hdv")).value_or(nullptr);
  ASSERT_TRUE(image);
  block_bytes ones;
  ones.fill(1);
  write_block(*image, 100, ones.data());
  // Change the file behind the image's back: only block 100 may be written over it.
  bytes[512 * 50] = 0x77;
  write_file(folder.file("disk.hdv"), bytes);
  ASSERT_TRUE(write_image(*image).ok());
  std::vector<uint8_t> after = read_file(folder.file("disk.hdv"));
  ASSERT_EQ(after.size(), bytes.size());
  EXPECT_EQ(after[512 * 50], 0x77);
  EXPECT_EQ(after[512 * 100], 1);
  EXPECT_EQ(after.back(), 0xAA);
  // A successful write clears the marks, so a later write does not repeat these blocks.
  EXPECT_EQ(std::count(image->block_modified.begin(), image->block_modified.end(), 1), 0);
}

#ifndef _WIN32
// Holds on POSIX hosts, where a file removed while the image holds it open is
// gone at once (Windows keeps it until it is closed).
TEST_F(ImageTest, WriteImageReportsAFileThatCannotBeOpenedAndKeepsTheMarks) {
  auto image = load(volume_builder(280));
  ASSERT_TRUE(image);
  block_bytes ones;
  ones.fill(1);
  write_block(*image, 9, ones.data());
  std::filesystem::remove(folder.file("disk.po"));
  EXPECT_TRUE(fails_with(called_quietly([&] { return write_image(*image); }), status_code::write_failed,
                         {"  Error : Impossible to open Prodos image '" + folder.file("disk.po") +
                          "' for writing.\n  Reason : No such file or directory.\n"}));
  // The mark survives the failure, so the change is still known as unwritten.
  EXPECT_EQ(image->block_modified[9], 1);
}
#endif

TEST_F(ImageTest, AFileThatShrinksAfterLoadingReadsAsZerosPastItsNewEnd) {
  volume_builder volume(280);
  volume.block(200)[0] = 0x42;
  volume.block(100)[0] = 0x24;
  auto image = load(volume);
  ASSERT_TRUE(image);
  EXPECT_EQ(block_view(*image, 100)[0], 0x24);  // read while the file is whole
  // The new end falls 100 bytes into block 150. Block 149 remains whole, while block 200 is now
  // entirely past the end.
  std::filesystem::resize_file(folder.file("disk.po"), 150 * 512 + 100);
  EXPECT_EQ(image->block_count, 280);
  EXPECT_EQ(read_block(*image, 200), block_bytes{});
  EXPECT_EQ(block_view(*image, 100)[0], 0x24);  // what was read stays
  std::vector<uint8_t> run(4 * 512, 0xEE);
  read_block_run(*image, 149, 4, run.data());
  // The run covers blocks 149-152. Counting starts after the first 512 bytes because block 149 is
  // still in the file.
  EXPECT_EQ(std::count(run.begin() + 512, run.end(), 0), 3 * 512);
}

TEST_F(ImageTest, BlockViewsStayValidWhileMoreBlocksAreRead) {
  volume_builder volume(1000);
  for (int block = 10; block < 1000; ++block) volume.block(block)[7] = static_cast<uint8_t>(block);
  auto image = load(volume);
  ASSERT_TRUE(image);
  auto first = block_view(*image, 10);
  // Reading 989 further blocks would expose storage that moves or is reused as it grows, which
  // would leave the first view dangling or holding another block's byte.
  for (int block = 11; block < 1000; ++block) ASSERT_EQ(block_view(*image, block)[7], static_cast<uint8_t>(block));
  EXPECT_EQ(first[7], 10);
  block_bytes changed{};
  changed[7] = 0x99;
  write_block(*image, 10, changed.data());
  EXPECT_EQ(first[7], 0x99);  // the same bytes, now changed
}

TEST_F(ImageTest, BlockRunsReadChangedBlocksAndZerosBeyondTheEnd) {
  volume_builder volume(280);
  for (int block = 270; block < 280; ++block) volume.block(block)[1] = static_cast<uint8_t>(block);
  auto image = load(volume);
  ASSERT_TRUE(image);
  block_bytes changed{};
  changed[1] = 0x55;
  write_block(*image, 276, changed.data());
  // The 0xEE fill shows that zeros past the end are really stored, not just left over in the
  // buffer.
  std::vector<uint8_t> run(12 * 512, 0xEE);
  // The run is blocks 274-285: index 2 is the changed block 276, index 5 is the last real block
  // 279, and indexes 6-11 lie past the end.
  read_block_run(*image, 274, 12, run.data());
  EXPECT_EQ(run[0 * 512 + 1], 274 & 0xFF);
  EXPECT_EQ(run[1 * 512 + 1], 275 & 0xFF);
  EXPECT_EQ(run[2 * 512 + 1], 0x55);
  EXPECT_EQ(run[5 * 512 + 1], 279 & 0xFF);
  EXPECT_EQ(std::count(run.begin() + 6 * 512, run.end(), 0), 6 * 512);
  std::vector<uint8_t> outside(2 * 512, 0xEE);
  // Here even the first block is outside the image, so the whole buffer must be zeroed.
  read_block_run(*image, 300, 2, outside.data());
  EXPECT_EQ(std::count(outside.begin(), outside.end(), 0), 2 * 512);
}
