// Host paths end to end: names outside ASCII, the host's separators, drive
// letters, the hidden sidecar and text-mode standard output. Each test holds on
// every host unless it says otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/host_entries.h"
#include "support/host_path.h"
#include "support/test_support.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

std::string create_heading(const std::string& path) { return banner() + "  - Create volume '" + path + "' :\n"; }
std::string add_heading(const std::string& path) { return banner() + "  - Add file '" + path + "' :\n"; }
const std::string one_file_extracted = "    => File(s) : 1,  Folder(s) : 0,  Error(s) : 0\n";

// Makes a volume VOL holding CAFE.S ("LDA") added from `host_file`, extracts it
// into `output`, and checks each step's report and the extracted bytes.
void add_and_extract(const fs::path& working, const std::string& image, const std::string& host_file,
                     const std::string& output, const fs::path& extracted_volume) {
  write_text(working / fs::u8path(host_file), "LDA");
  run_result created = run_prodisk({"CREATEVOLUME", image, "VOL", "144KB"}, working.string());
  EXPECT_EQ(created.exit_code, 0);
  EXPECT_EQ(created.output, create_heading(image));
  run_result added = run_prodisk({"ADDFILE", image, "/VOL", host_file}, working.string());
  EXPECT_EQ(added.exit_code, 0);
  EXPECT_EQ(added.output, add_heading(host_file));
  run_result extracted = run_prodisk({"EXTRACTVOLUME", image, output}, working.string());
  EXPECT_EQ(extracted.exit_code, 0);
  EXPECT_TRUE(extracted.output.ends_with(one_file_extracted)) << extracted.output;
  EXPECT_EQ(read_text(extracted_volume / "CAFE.S#000000"), "LDA");
}

}  // namespace

TEST(HostPaths, NamesOutsideAsciiWorkAsImageHostFileAndOutputFolder) {
  temp_folder folder;
  const std::string donnees =
      "Donn\xC3\xA9"
      "es";                                               // "Données"
  const std::string sortie = "Sortie \xC3\xA9t\xC3\xA9";  // "Sortie été"
  fs::create_directory(folder.path() / fs::u8path(donnees));
  std::string inside = join_host_path(donnees, "");
  add_and_extract(folder.path(), inside + "disk.po", inside + "CAFE.S", sortie,
                  folder.path() / fs::u8path(sortie) / "VOL");
}

TEST(HostPaths, EitherSeparatorOfTheHostWorks) {
  temp_folder folder;
  fs::create_directories(folder.path() / "in" / "deep");
  add_and_extract(folder.path(), "in/disk.po", "in/deep/CAFE.S", "out/one", folder.path() / "out" / "one" / "VOL");
#ifdef _WIN32
  // Holds on Windows, where '\' separates too.
  fs::remove_all(folder.path() / "out");
  fs::remove(folder.path() / "in" / "disk.po");
  add_and_extract(folder.path(), "in\\disk.po", "in\\deep\\CAFE.S", "out\\one", folder.path() / "out" / "one" / "VOL");
#endif
}

#ifdef _WIN32
// Holds on Windows: absolute paths with a drive letter, and a drive-relative
// path ("C:disk.po", the current folder of drive C).
TEST(HostPaths, DriveLetterPathsWork) {
  temp_folder folder;
  std::string root = folder.path().string();
  ASSERT_GE(root.size(), 3u);
  ASSERT_EQ(root[1], ':');
  std::string drive = root.substr(0, 2);
  add_and_extract(folder.path(), root + "\\disk.po", root + "\\CAFE.S", root + "\\out", folder.path() / "out" / "VOL");
  fs::remove_all(folder.path() / "out");
  fs::remove(folder.path() / "disk.po");
  add_and_extract(folder.path(), drive + "disk.po", drive + "CAFE.S", drive + "out", folder.path() / "out" / "VOL");
}

// Holds on Windows: the sidecar is hidden, the extracted file is not, and
// standard output is in text mode, every line ending in CR LF.
TEST(HostPaths, SidecarIsHiddenAndOutputEndsLinesWithCrLf) {
  temp_folder folder;
  add_and_extract(folder.path(), "disk.po", "CAFE.S", "out", folder.path() / "out" / "VOL");
  EXPECT_TRUE(host_is_hidden((folder.path() / "out" / "VOL" / "_FileInformation.txt").string()));
  EXPECT_FALSE(host_is_hidden((folder.path() / "out" / "VOL" / "CAFE.S#000000").string()));
  run_result listing = run_prodisk({"CATALOG", "disk.po"}, folder.path().string());
  std::string expected_raw;
  for (char c : listing.output) expected_raw += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(listing.raw_output, expected_raw);
  EXPECT_NE(listing.output.find("CAFE.S"), std::string::npos);
}
#endif
