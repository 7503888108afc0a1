// Names read from an image reach the host only in a safe form: whatever an entry
// calls itself, extraction writes nothing outside the output folder.
#include <gtest/gtest.h>

#include <set>

#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

std::set<std::string> everything_below(const fs::path& root) {
  std::set<std::string> paths;
  for (const auto& item : fs::recursive_directory_iterator(root))
    paths.insert(fs::relative(item.path(), root).string());
  return paths;
}

}  // namespace

TEST(ExtractHostileNames, StayInsideTheOutputFolder) {
  volume_builder volume(280, "../..");
  directory_handle& root = volume.root();
  volume.add_file(root, "../../ESCAPE", pattern_bytes(10));
  volume.add_file(root, "..", pattern_bytes(11));
  volume.add_file(root, "A/B", pattern_bytes(12));
  volume.add_file(root, "N\0L"s, pattern_bytes(13));
  volume.add_file(root, "\x01\x1F", pattern_bytes(14));
  volume.add_file(root, "", pattern_bytes(15));
  directory_handle up = volume.add_folder(root, "..");
  volume.add_file(up, "../X", pattern_bytes(16));
  directory_handle slash = volume.add_folder(up, "/");
  volume.add_file(slash, "..", pattern_bytes(17));
  directory_handle dot = volume.add_folder(root, ".");
  volume.add_file(dot, "F", pattern_bytes(18));

  temp_folder folder;
  fs::path work = folder.path() / "a" / "b" / "work";
  fs::create_directories(work);
  volume.save(work / "disk.po");
  run_result result = run_prodisk({"EXTRACTVOLUME", "disk.po", "out"}, work.string());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.output.ends_with("    => File(s) : 9,  Folder(s) : 3,  Error(s) : 0\n")) << result.output;

  std::set<std::string> expected = {
      "a",
      "a/b",
      "a/b/work",
      "a/b/work/disk.po",
      "a/b/work/out",
      "a/b/work/out/.._..",
      "a/b/work/out/.._../.._.._ESCAPE#060000",
      "a/b/work/out/.._../_..#060000",
      "a/b/work/out/.._../A_B#060000",
      "a/b/work/out/.._../N#060000",  // a stored name ends at its first NUL
      "a/b/work/out/.._../__#060000",
      "a/b/work/out/.._../_#060000",
      "a/b/work/out/.._../_FileInformation.txt",
      "a/b/work/out/.._../_..",
      "a/b/work/out/.._../_../.._X#060000",
      "a/b/work/out/.._../_../_FileInformation.txt",
      "a/b/work/out/.._../_../_",
      "a/b/work/out/.._../_../_/_..#060000",
      "a/b/work/out/.._../_../_/_FileInformation.txt",
      "a/b/work/out/.._../_.",
      "a/b/work/out/.._../_./F#060000",
      "a/b/work/out/.._../_./_FileInformation.txt",
  };
  EXPECT_EQ(everything_below(folder.path()), expected);
  fs::path volume_folder = work / "out" / ".._..";
  EXPECT_EQ(read_file(volume_folder / "N#060000"), pattern_bytes(13));
  EXPECT_EQ(read_file(volume_folder / "_.." / "_" / "_..#060000"), pattern_bytes(17));
  // Sidecar keys are the host names, so no image name can forge a line or a field.
  std::string sidecar = read_text(volume_folder / "_FileInformation.txt");
  EXPECT_NE(sidecar.find(host_line_end + "A_B=Type(06)"), std::string::npos);
  EXPECT_TRUE(sidecar.starts_with("_=Type(06)"));  // the empty name sorts first
  EXPECT_EQ(sidecar.find('/'), std::string::npos);
}
