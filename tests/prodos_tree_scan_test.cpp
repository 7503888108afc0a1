// The tree scan and path lookup on volumes built by the tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prodos/entry_path.h"
#include "prodos/image.h"
#include "prodos/path_lookup.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

class TreeScanTest : public ::testing::Test {
 protected:
  std::unique_ptr<prodos_image> load(const volume_builder& volume) {
    volume.save(folder.file("disk.po"));
    return load_image(folder.file("disk.po")).value_or(nullptr);
  }

  static std::vector<std::string> names(const entry_array& entries) {
    std::vector<std::string> result;
    for (const auto* entry : entries) result.push_back(entry->file_name.str());
    return result;
  }

  temp_folder folder;
};

}  // namespace

TEST_F(TreeScanTest, SortsEachDirectoryByNameIgnoringCase) {
  volume_builder volume(280);
  for (const char* name : {"FILE2", "AB", "FILE10", "A.B", "B1"}) volume.add_file(volume.root(), name, {1});
  volume.add_folder(volume.root(), "ZED");
  volume.add_folder(volume.root(), "MID");
  auto image = load(volume);
  ASSERT_TRUE(image);
  EXPECT_EQ(names(image->root_files), (std::vector<std::string>{"A.B", "AB", "B1", "FILE10", "FILE2"}));
  EXPECT_EQ(names(image->root_folders), (std::vector<std::string>{"MID", "ZED"}));
  // The folder list keeps the order in which the scan met the folders.
  EXPECT_EQ(image->folder_list.get(1)->file_name, "ZED");
  EXPECT_EQ(image->file_list.count(), 5);
}

TEST_F(TreeScanTest, RecordsPlaceDepthParentAndPath) {
  volume_builder volume(280, "VOL");
  for (int i = 0; i < 12; ++i) volume.add_file(volume.root(), "F" + std::to_string(i), {1});
  volume.add_file(volume.root(), "LATER", {1});  // first slot of block 3
  directory_handle one = volume.add_folder(volume.root(), "ONE", 0xC000);
  directory_handle two = volume.add_folder(one, "TWO");
  directory_handle three = volume.add_folder(two, "THREE");
  volume.add_file(three, "LEAF", {1});
  auto image = load(volume);
  ASSERT_TRUE(image);

  file_descriptive_entry* first = find_file_by_path(*image, "/VOL/F0").value_or(nullptr);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->block_location, 2);
  EXPECT_EQ(first->entry_offset, 43);
  EXPECT_EQ(first->depth, 1);
  EXPECT_EQ(first->parent_directory(), nullptr);

  file_descriptive_entry* later = find_file_by_path(*image, "/VOL/LATER").value_or(nullptr);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->block_location, 3);
  EXPECT_EQ(later->entry_offset, 4);

  file_descriptive_entry* leaf = find_file_by_path(*image, "/vol/one/two/three/leaf").value_or(nullptr);
  ASSERT_TRUE(leaf);
  EXPECT_EQ(entry_path(*image, *leaf), "/VOL/oNE/TWO/THREE/LEAF");
  EXPECT_EQ(leaf->depth, 4);
  EXPECT_EQ(leaf->parent_directory()->file_name, "THREE");
  EXPECT_EQ(leaf->parent_directory()->depth, 3);
}

TEST_F(TreeScanTest, DeletedEntriesLeaveNoTrace) {
  volume_builder volume(280);
  volume.add_file(volume.root(), "A", {1});
  entry_place gone = volume.add_file(volume.root(), "B", {1});
  volume.add_file(volume.root(), "C", {1});
  volume.delete_entry(gone);
  auto image = load(volume);
  ASSERT_TRUE(image);
  EXPECT_EQ(names(image->root_files), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(image->root_files[1]->entry_offset, 43 + 2 * 39);
}

TEST_F(TreeScanTest, OneBlockVolumeDirectoryHoldsTwelveEntries) {
  volume_builder volume(280);
  for (int i = 0; i < 15; ++i) volume.add_file(volume.root(), "F" + std::to_string(i), {1});
  volume.block(2)[2] = 0;  // the chain ends after the key block
  auto image = load(volume);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->root_files.size(), 12u);
}

TEST_F(TreeScanTest, EmptyFolderHasNoChildren) {
  volume_builder volume(280);
  volume.add_folder(volume.root(), "EMPTY");
  auto image = load(volume);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->root_folders.size(), 1u);
  EXPECT_TRUE(image->root_folders[0]->child_files().empty());
  EXPECT_TRUE(image->root_folders[0]->child_folders().empty());
  EXPECT_EQ(image->root_folders[0]->folder_scanned, 1);
}

TEST_F(TreeScanTest, PathLookup) {
  volume_builder volume(280, "VOL");
  volume.add_file(volume.root(), "FILE", {1});
  directory_handle dir = volume.add_folder(volume.root(), "DIR");
  volume.add_file(dir, "INNER", {1});
  auto image = load(volume);
  ASSERT_TRUE(image);

  struct file_case {
    const char* path;
    const char* found;  // nullptr: not found, with `message`
    const char* message;
  };
  const file_case files[] = {
      {"/VOL/FILE", "FILE", ""},
      {"VOL/FILE", "FILE", ""},
      {"//VOL//FILE", "FILE", ""},
      {"/vol/file", "FILE", ""},
      {"/VOL/DIR/INNER", "INNER", ""},
      {"/VOL/DIR/", nullptr, "  Error : Can't get file from Image : Directory name.\n"},
      {"/VOL/DIR", nullptr, "  Error : Can't get file from Image, File not found.\n"},
      {"/VOL", nullptr, "  Error : Can't get file from Image.\n"},
      {"/OTHER/FILE", nullptr, "  Error : Can't get file from Image, Wrong volume name.\n"},
      {"/VOL/DIR/NOPE", nullptr, "  Error : Can't get file from Image.\n"},
      {"/VOL/NOPE/INNER", nullptr, "  Error : Can't get file from Image, File not found.\n"},
      {"/VOL/AVERYLONGNAMETHATCANNOTEXIST", nullptr, "  Error : Can't get file from Image, File not found.\n"},
  };
  // A lookup prints nothing: the message travels in its status, for the
  // command to print or to leave out.
  auto check = [](const file_case& c, auto lookup) {
    const char* path = c.path;
    testing::internal::CaptureStdout();
    result<file_descriptive_entry*> found = lookup();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << path;
    if (c.found) {
      ASSERT_TRUE(found.ok()) << path;
      ASSERT_NE(found.value(), nullptr) << path;
      EXPECT_EQ(found.value()->file_name, c.found) << path;
    } else {
      ASSERT_FALSE(found.ok()) << path;
      EXPECT_EQ(found.error().code(), status_code::not_found) << path;
      EXPECT_EQ(found.error().messages(), std::vector<std::string>{c.message}) << path;
    }
  };
  for (const auto& c : files) check(c, [&] { return find_file_by_path(*image, c.path); });

  const file_case folders[] = {
      {"/VOL/DIR", "DIR", ""},
      {"/VOL/DIR/", "DIR", ""},
      {"/VOL", nullptr, "  Error : Can't get folder from Image.\n"},
      {"/X/DIR", nullptr, "  Error : Can't get folder from Image, Wrong volume name.\n"},
      {"/VOL/FILE", nullptr, "  Error : Can't get folder from Image, Folder not found.\n"},
      {"/VOL/DIR/SUB", nullptr, "  Error : Can't get folder from Image.\n"},
  };
  for (const auto& c : folders) check(c, [&] { return find_folder_by_path(*image, c.path); });
}
