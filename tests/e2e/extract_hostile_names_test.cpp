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
    paths.insert(fs::relative(item.path(), root).generic_string());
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
  directory_handle dot_folder = volume.add_folder(root, ".");
  volume.add_file(dot_folder, "F", pattern_bytes(18));
  directory_handle device_folder = volume.add_folder(root, "NUL");
  volume.add_file(device_folder, "CON.S", pattern_bytes(19));

  temp_folder folder;
  fs::path work = folder.path() / "a" / "b" / "work";
  fs::create_directories(work);
  volume.save(work / "disk.po");
  run_result result = run_prodisk({"EXTRACTVOLUME", "disk.po", "out"}, work.string());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.output.ends_with("    => File(s) : 10,  Folder(s) : 4,  Error(s) : 0\n")) << result.output;

  // Windows would strip the dots that end a name: there they become '_'.
  const std::string volume_name = on_windows ? "..___" : ".._..";
  const std::string dots = on_windows ? "___" : "_..";
  const std::string dot = on_windows ? "__" : "_.";
  // and a device name gets a '_' in front.
  const std::string device = on_windows ? "_NUL" : "NUL";
  const std::string device_file = on_windows ? "_CON.S#060000" : "CON.S#060000";
  const std::string top = "a/b/work/out/" + volume_name;
  std::set<std::string> expected = {
      "a",
      "a/b",
      "a/b/work",
      "a/b/work/disk.po",
      "a/b/work/out",
      top,
      top + "/.._.._ESCAPE#060000",
      top + "/" + dots + "#060000",
      top + "/A_B#060000",
      top + "/N#060000",  // a stored name ends at its first NUL
      top + "/__#060000",
      top + "/_#060000",
      top + "/_FileInformation.txt",
      top + "/" + dots,
      top + "/" + dots + "/.._X#060000",
      top + "/" + dots + "/_FileInformation.txt",
      top + "/" + dots + "/_",
      top + "/" + dots + "/_/" + dots + "#060000",
      top + "/" + dots + "/_/_FileInformation.txt",
      top + "/" + dot,
      top + "/" + dot + "/F#060000",
      top + "/" + dot + "/_FileInformation.txt",
      top + "/" + device,
      top + "/" + device + "/" + device_file,
      top + "/" + device + "/_FileInformation.txt",
  };
  EXPECT_EQ(everything_below(folder.path()), expected);
  fs::path volume_folder = work / "out" / volume_name;
  EXPECT_EQ(read_file(volume_folder / "N#060000"), pattern_bytes(13));
  EXPECT_EQ(read_file(volume_folder / dots / "_" / (dots + "#060000")), pattern_bytes(17));
  EXPECT_EQ(read_file(volume_folder / device / device_file), pattern_bytes(19));
  // Sidecar keys are the host names, so no image name can forge a line or a field.
  std::string sidecar = read_text(volume_folder / "_FileInformation.txt");
  EXPECT_NE(sidecar.find(host_line_end + "A_B=Type(06)"), std::string::npos);
  EXPECT_TRUE(sidecar.starts_with("_=Type(06)"));  // the empty name sorts first
  EXPECT_EQ(sidecar.find('/'), std::string::npos);
}
