// What a move keeps in step in memory for the rest of a run: the moved folder's
// place in the sorted arrays, its parent, and the depth of everything below it.
#include <gtest/gtest.h>

#include "modify/move.h"
#include "prodos/image.h"
#include "prodos/path_lookup.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

TEST(MoveInMemory, FolderTreeTakesItsNewParentAndDepths) {
  temp_folder folder;
  volume_builder volume(280, "VOL");
  directory_handle a = volume.add_folder(volume.root(), "A");
  directory_handle b = volume.add_folder(a, "B");
  directory_handle deep = volume.add_folder(b, "C");
  volume.add_file(deep, "F", pattern_bytes(10));
  directory_handle t = volume.add_folder(volume.root(), "T");
  volume.add_folder(t, "U");
  volume.save(folder.file("disk.po"));
  auto image = load_image(folder.file("disk.po")).value_or(nullptr);
  ASSERT_TRUE(image);
  file_descriptive_entry* moved = find_folder_by_path(*image, "/VOL/A/B").value_or(nullptr);
  file_descriptive_entry* u = find_folder_by_path(*image, "/VOL/T/U").value_or(nullptr);
  move_folder(*image, "/VOL/A/B", "/VOL/T/U");
  EXPECT_EQ(moved->parent_directory(), u);
  ASSERT_EQ(u->child_folders().size(), 1u);
  EXPECT_EQ(u->child_folders()[0], moved);
  EXPECT_TRUE(find_folder_by_path(*image, "/VOL/A").value_or(nullptr)->child_folders().empty());
  EXPECT_EQ(moved->depth, 3);
  EXPECT_EQ(moved->child_folders()[0]->depth, 4);
  EXPECT_EQ(moved->child_folders()[0]->child_files()[0]->depth, 5);
  EXPECT_EQ(find_file_by_path(*image, "/VOL/T/U/B/C/F").value_or(nullptr), moved->child_folders()[0]->child_files()[0]);
  image.reset();
}
