// The counts of the commands that copy files belong to each run of a command,
// not to the volume: two runs on one loaded volume count apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "extract/extraction.h"
#include "modify/add_file.h"
#include "modify/add_folder.h"
#include "prodos/image.h"
#include "prodos/path_lookup.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

// Failures show the three numbers.
void PrintTo(const transfer_counts& counts, std::ostream* out) {
  *out << "{files " << counts.files << ", folders " << counts.folders << ", errors " << counts.errors << "}";
}

namespace {

class TransferCountsTest : public ::testing::Test {
 protected:
  // VOL holds TOP, DIR with IN, and DIR/SUB with DEEP.
  std::unique_ptr<prodos_image> load_volume() {
    volume_builder volume(800, "VOL");
    volume.add_file(volume.root(), "TOP", pattern_bytes(100, 1));
    directory_handle dir = volume.add_folder(volume.root(), "DIR");
    volume.add_file(dir, "IN", pattern_bytes(600, 2));
    directory_handle sub = volume.add_folder(dir, "SUB");
    volume.add_file(sub, "DEEP", pattern_bytes(30, 3));
    volume.save(scratch.file("disk.po"));
    return load_image(scratch.file("disk.po"), block_lists::kept, host_lock_mode::exclusive).value_or(nullptr);
  }

  std::string host_file(const std::string& relative, uint8_t seed) {
    std::filesystem::path path = scratch.path() / relative;
    std::filesystem::create_directories(path.parent_path());
    write_file(path, pattern_bytes(50, seed));
    return path.string();
  }

  temp_folder scratch;
};

}  // namespace

TEST_F(TransferCountsTest, EachExtractionCountsItsOwn) {
  auto image = load_volume();
  ASSERT_TRUE(image);
  testing::internal::CaptureStdout();
  transfer_counts whole;
  extract_volume(*image, scratch.file("first"), whole);
  transfer_counts folder;
  extract_folder(*image, *find_folder_by_path(*image, "/VOL/DIR").value_or(nullptr), scratch.file("second"), folder);
  transfer_counts again;
  extract_volume(*image, scratch.file("third"), again);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(whole, (transfer_counts{3, 2, 0}));  // the volume's own folder is not counted
  EXPECT_EQ(folder, (transfer_counts{2, 2, 0}));
  EXPECT_EQ(again, whole);
}

TEST_F(TransferCountsTest, EachAddCountsItsOwnFilesFoldersAndErrors) {
  auto image = load_volume();
  ASSERT_TRUE(image);
  host_file("tree/a", 4);
  host_file("tree/Inner/b", 5);
  std::string single = host_file("single", 6);
  testing::internal::CaptureStdout();
  transfer_counts first;
  add_folder(*image, scratch.file("tree"), "/VOL/NEW", first);
  transfer_counts second;
  add_folder(*image, scratch.file("tree"), "/VOL/OTHER", second);
  // The missing folders of the path are made and counted with the file.
  transfer_counts one_file;
  EXPECT_EQ(add_file(*image, single, "/VOL/X/Y", keep_image_in_memory, one_file), 0);
  transfer_counts refused;
  EXPECT_NE(add_file(*image, single, "/VOL/X/Y", keep_image_in_memory, refused), 0);  // already there
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(first, (transfer_counts{2, 2, 0}));
  EXPECT_EQ(second, first);
  EXPECT_EQ(one_file, (transfer_counts{1, 2, 0}));
  EXPECT_EQ(refused, (transfer_counts{0, 0, 1}));
}
