// Wildcard arguments expanded into lists of host files by walking folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_lists.h"
#include "support/host_path.h"
#include "support/test_support.h"

using test_support::temp_folder;
using test_support::write_text;

namespace {

// A tree whose folders list their entries in an order that differs from byte
// order, with files at several depths.
struct sample_tree {
  temp_folder folder;
  std::string root = folder.path().string();

  sample_tree() {
    for (const char* sub : {"src", "src/lib", "src/lib/deep", "src/Zed"})
      std::filesystem::create_directory(folder.path() / sub);
    for (const char* file : {"src/main.s", "src/B.S", "src/a.txt", "src/lib/io.S", "src/lib/deep/x.s", "src/Zed/y.s",
                             "src/1.s", "src/lib.s"})
      write_text(folder.path() / file, "text");
  }
  std::string operator()(const std::string& relative) const { return root + "/" + relative; }
  // A path the walk found: the search folder as typed, then what lies below it
  // joined with the host's separator ('\\' on Windows).
  std::string found(const std::string& typed_folder, std::string below) const {
    for (char& c : below)
      if (c == '/') c = host_separator;
    return root + "/" + typed_folder + below;
  }
};

}  // namespace

TEST(BuildFileList, ArgumentWithoutStarIsReturnedUnchecked) {
  EXPECT_EQ(build_file_list("no/such/FILE?.S"), std::vector<std::string>{"no/such/FILE?.S"});
}

TEST(BuildFileList, WalksEveryDepthInCaseInsensitiveNameOrder) {
  sample_tree tree;
  // "1.s" < "B.S" < "lib" < "lib.s" < "main.s" < "Zed"; each folder's files come
  // at the folder's place.
  std::vector<std::string> expected = {tree.found("src/", "1.s"),          tree.found("src/", "B.S"),
                                       tree.found("src/", "lib/deep/x.s"), tree.found("src/", "lib/io.S"),
                                       tree.found("src/", "lib.s"),        tree.found("src/", "main.s"),
                                       tree.found("src/", "Zed/y.s")};
  EXPECT_EQ(build_file_list(tree("src/*.s")), expected);
  EXPECT_EQ(build_file_list(tree("src/**.S")), expected);
}

TEST(BuildFileList, PatternsNarrowTheList) {
  sample_tree tree;
  EXPECT_EQ(build_file_list(tree("src/lib/*")),
            (std::vector<std::string>{tree.found("src/lib/", "deep/x.s"), tree("src/lib/io.S")}));
  EXPECT_EQ(build_file_list(tree("src/*IO*.S")), std::vector<std::string>{tree.found("src/", "lib/io.S")});
  EXPECT_EQ(build_file_list(tree("src/*.???")), std::vector<std::string>{tree("src/a.txt")});
  EXPECT_EQ(build_file_list(tree("src/M*")), std::vector<std::string>{tree("src/main.s")});
  // A folder name is never listed itself.
  EXPECT_TRUE(build_file_list(tree("src/*Zed")).empty());
}

TEST(BuildFileList, MissingFolderOrNoMatchGivesAnEmptyList) {
  sample_tree tree;
  EXPECT_TRUE(build_file_list(tree("nothing/*.s")).empty());
  EXPECT_TRUE(build_file_list(tree("src/*.xyz")).empty());
}

#ifndef _WIN32
// Holds on POSIX hosts, where anyone may make a link (Windows asks a privilege).
TEST(BuildFileList, LinksToFoldersAreNotFollowed) {
  sample_tree tree;
  std::filesystem::create_directory_symlink(tree.folder.path() / "src", tree.folder.path() / "src/lib/back");
  write_text(tree.folder.path() / "target.s", "text");
  std::filesystem::create_symlink(tree.folder.path() / "target.s", tree.folder.path() / "src/lib/link.s");
  EXPECT_EQ(build_file_list(tree("src/lib/*")),
            (std::vector<std::string>{tree("src/lib/deep/x.s"), tree("src/lib/io.S"), tree("src/lib/link.s")}));
}
#endif

TEST(ScanHostFolder, AppendsToTheGivenList) {
  sample_tree tree;
  std::vector<std::string> host_path_list{"earlier"};
  // The walk joins names with the host's separator, and so does the pattern.
  EXPECT_EQ(scan_host_folder(tree("src/lib"), tree("src/lib") + host_separator + "*", host_path_list), 0);
  ASSERT_EQ(host_path_list.size(), 3u);
  EXPECT_EQ(host_path_list[0], "earlier");
  EXPECT_EQ(host_path_list[1], tree.found("src/lib", "/deep/x.s"));
  EXPECT_EQ(scan_host_folder(tree("missing"), "*", host_path_list), 0);
  EXPECT_EQ(host_path_list.size(), 3u);
}
