// Damaged and hostile images load and list without a crash or a hang.
#include <gtest/gtest.h>

#include <random>

#include "inspect/catalog.h"
#include "prodos/image.h"
#include "support/object_registry.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

class DamagedImageTest : public ::testing::Test {
 protected:
  void SetUp() override { registry_init(); }
  void TearDown() override { registry_release_all(); }

  // Loads the bytes and lists them verbosely; returns the listing.
  std::string load_and_list(const std::vector<uint8_t>& bytes) {
    registry_release_all();
    write_file(folder.file("damaged.po"), bytes);
    testing::internal::CaptureStdout();
    auto image = load_image(folder.file("damaged.po"));
    if (image) print_catalog(*image, 1);
    std::string listing = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(image);
    return listing;
  }

  static void put16(uint8_t* at, int value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
  }

  temp_folder folder;
};

}  // namespace

TEST_F(DamagedImageTest, VolumeDirectoryChainThatLoopsIsWalkedOnce) {
  volume_builder volume(280);
  for (int i = 0; i < 20; ++i) volume.add_file(volume.root(), "F" + std::to_string(i), {1});
  put16(volume.block(3) + 2, 2);  // block 3 leads back to block 2
  load_and_list(volume.bytes());
  EXPECT_EQ(file_list_count(), 20);
}

TEST_F(DamagedImageTest, FolderThatContainsItself) {
  volume_builder volume(280);
  directory_handle dir = volume.add_folder(volume.root(), "DIR");
  volume.add_file(dir, "A", {1});
  // A folder entry inside DIR whose key block is DIR's own directory, and one
  // in the volume directory that points at the volume directory.
  volume.place_entry(dir, {.storage_type = 13, .name = "SELF", .key_block = dir.blocks[0], .blocks_used = 1, .eof = 512});
  volume.place_entry(volume.root(), {.storage_type = 13, .name = "ROOT", .key_block = 2, .blocks_used = 4, .eof = 2048});
  std::string listing = load_and_list(volume.bytes());
  EXPECT_EQ(file_list_count(), 1);
  EXPECT_EQ(folder_list_count(), 3);
  EXPECT_NE(listing.find("/SELF/"), std::string::npos);
}

TEST_F(DamagedImageTest, BlockNumbersBeyondTheImage) {
  volume_builder volume(280);
  volume.place_entry(volume.root(), {.storage_type = 2, .name = "SAPL", .key_block = 0xFFFF, .blocks_used = 9, .eof = 4000});
  volume.place_entry(volume.root(), {.storage_type = 3, .name = "TREE", .key_block = 0x8000, .blocks_used = 9, .eof = 0xFFFFFF});
  volume.place_entry(volume.root(), {.storage_type = 5, .name = "FORK", .key_block = 0x4000, .blocks_used = 9, .eof = 512});
  volume.place_entry(volume.root(), {.storage_type = 13, .name = "DIR", .key_block = 0x1234, .blocks_used = 9, .eof = 512});
  put16(volume.block(5) + 2, 0x9999);  // volume directory chain leaves the image
  load_and_list(volume.bytes());
  EXPECT_EQ(file_list_count(), 3);
  EXPECT_EQ(folder_list_count(), 1);
}

TEST_F(DamagedImageTest, ImpossibleDirectoryGeometry) {
  volume_builder volume(280);
  volume.add_file(volume.root(), "A", {1});
  volume.block(2)[4 + 31] = 0;     // entry length 0
  volume.block(2)[4 + 32] = 0xFF;  // 255 entries per block
  load_and_list(volume.bytes());
  volume.block(2)[4 + 31] = 0xFF;  // entries that would run past the block's end
  load_and_list(volume.bytes());
}

TEST_F(DamagedImageTest, FoldersNestedVeryDeepStopBeingOpened) {
  volume_builder volume(1600);
  directory_handle current = volume.root();
  for (int level = 0; level < 300; ++level) current = volume.add_folder(current, "D");
  std::string listing = load_and_list(volume.bytes());
  EXPECT_EQ(folder_list_count(), 256);
}

TEST_F(DamagedImageTest, ImagesTooShortForTheVolumeDirectory) {
  for (size_t length : {0, 1, 511, 512, 1023, 1024, 1500}) {
    std::string listing = load_and_list(std::vector<uint8_t>(length, 0xFF));
    EXPECT_NE(listing.find("File : 0     Directory : 0"), std::string::npos) << length;
  }
}

TEST_F(DamagedImageTest, GarbageInEveryField) {
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 150; ++round) {
    volume_builder volume(64);
    std::vector<uint8_t> bytes = volume.bytes();
    // Keep the volume directory's geometry plausible half of the time so the
    // scan reaches the entries, and scribble over everything else.
    for (size_t i = 0; i < bytes.size(); ++i)
      if (round % 2 == 0 || i < 2 * 512 || i >= 2 * 512 + 43) bytes[i] = static_cast<uint8_t>(byte(random));
    // Point the garbage at small block numbers so the walks stay inside the image.
    for (size_t i = 2 * 512; i < bytes.size(); i += 2)
      if (round % 3 == 0) bytes[i + 1] &= 0x00;
    load_and_list(bytes);
  }
}
