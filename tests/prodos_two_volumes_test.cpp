// Volumes open side by side in one process: each owns its entries, so loading,
// changing or checking one leaves the other as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "inspect/volume_check.h"
#include "modify/delete.h"
#include "modify/folder_creation.h"
#include "prodos/entry_path.h"
#include "prodos/image.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

// ZED and ALPHA at the top (in that block order), DIR holding F, an empty
// folder EMPTY.
volume_builder first_volume() {
  volume_builder volume(280, "ONE");
  volume.add_file(volume.root(), "ZED", pattern_bytes(700, 1));
  volume.add_file(volume.root(), "ALPHA", pattern_bytes(30, 2));
  directory_handle dir = volume.add_folder(volume.root(), "DIR");
  volume.add_file(dir, "F", pattern_bytes(1500, 3));
  volume.add_folder(volume.root(), "EMPTY");
  return volume;
}

// Another shape: a folder first, a file in it and one at the top.
volume_builder second_volume() {
  volume_builder volume(400, "TWO");
  directory_handle sub = volume.add_folder(volume.root(), "SUB");
  volume.add_file(sub, "C", pattern_bytes(5000, 4));
  volume.add_file(volume.root(), "B", pattern_bytes(10, 5));
  return volume;
}

std::vector<std::string> paths(const prodos_image& image, const owned_entry_list& list) {
  std::vector<std::string> result;
  for (int position = 1; position <= list.count(); ++position) result.push_back(entry_path(image, *list.get(position)));
  return result;
}

// What CHECKVOLUME finds, and prints, on the image as it is in memory.
int findings_of(prodos_image& image) {
  testing::internal::CaptureStdout();
  int findings = check_volume(image, 0);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "") << image.image_file_path;
  return findings;
}

const std::vector<std::string> first_files = {"/ONE/ZED", "/ONE/ALPHA", "/ONE/DIR/F"};
const std::vector<std::string> first_folders = {"/ONE/DIR", "/ONE/EMPTY"};
const std::vector<std::string> second_files = {"/TWO/B", "/TWO/SUB/C"};
const std::vector<std::string> second_folders = {"/TWO/SUB"};

}  // namespace

TEST(TwoVolumes, TheSameImageLoadedTwiceGivesTwoVolumesOfTheirOwn) {
  temp_folder folder;
  first_volume().save(folder.file("one.po"));
  auto first = load_image(folder.file("one.po")).value_or(nullptr);
  auto second = load_image(folder.file("one.po")).value_or(nullptr);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(findings_of(*first), 0);
  EXPECT_EQ(findings_of(*second), 0);
  for (const prodos_image* image : {first.get(), second.get()}) {
    EXPECT_EQ(paths(*image, image->file_list), first_files);
    EXPECT_EQ(paths(*image, image->folder_list), first_folders);
  }

  // Changed in memory only: the other copy keeps the file.
  ASSERT_EQ(remove_file_by_path(*first, "/ONE/DIR/F"), 0);
  EXPECT_EQ(paths(*first, first->file_list), (std::vector<std::string>{"/ONE/ZED", "/ONE/ALPHA"}));
  EXPECT_EQ(paths(*second, second->file_list), first_files);
  EXPECT_EQ(findings_of(*first), 0);
  EXPECT_EQ(findings_of(*second), 0);

  // Letting one go leaves the other's entries whole.
  first.reset();
  EXPECT_EQ(paths(*second, second->file_list), first_files);
  EXPECT_EQ(paths(*second, second->folder_list), first_folders);
  EXPECT_EQ(findings_of(*second), 0);
}

TEST(TwoVolumes, TwoImagesOpenAtOnceChangeApart) {
  temp_folder folder;
  first_volume().save(folder.file("one.po"));
  second_volume().save(folder.file("two.po"));
  auto one = load_image(folder.file("one.po"), block_lists::kept, host_lock_mode::exclusive).value_or(nullptr);
  auto two = load_image(folder.file("two.po")).value_or(nullptr);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(paths(*one, one->file_list), first_files);
  EXPECT_EQ(paths(*two, two->file_list), second_files);
  EXPECT_EQ(paths(*two, two->folder_list), second_folders);

  create_folder(*one, "/ONE/NEW");  // written to one.po
  std::vector<std::string> with_new = first_folders;
  with_new.push_back("/ONE/NEW");
  EXPECT_EQ(paths(*one, one->folder_list), with_new);
  EXPECT_EQ(paths(*one, one->file_list), first_files);
  EXPECT_EQ(paths(*two, two->folder_list), second_folders);
  EXPECT_EQ(paths(*two, two->file_list), second_files);
  EXPECT_EQ(findings_of(*one), 0);
  EXPECT_EQ(findings_of(*two), 0);

  one.reset();
  auto reloaded = load_image(folder.file("one.po")).value_or(nullptr);
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(paths(*reloaded, reloaded->folder_list), with_new);
  EXPECT_EQ(findings_of(*reloaded), 0);
  EXPECT_EQ(findings_of(*two), 0);
}
