// A WOZ image whose INFO chunk marks the disk write-protected: every command
// that would change it is refused and the file stays as it was; the reading
// commands work as on any disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apple2/disk_images.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

// The disk with its write-protected byte (INFO + 2) set or clear. The CRC32 is
// left out (0), as a WOZ may.
std::vector<uint8_t> woz_of(int version, bool write_protected) {
  volume_builder volume(280, "GUARDED");
  volume.add_file(volume.root(), "KEEP", pattern_bytes(1500, 4));
  std::vector<uint8_t> woz = apple2::po_to_woz(volume.bytes(), version);
  const char info[] = "INFO";
  auto at = std::search(woz.begin() + 12, woz.end(), info, info + 4);
  EXPECT_NE(at, woz.end());
  size_t data = static_cast<size_t>(at - woz.begin()) + 8;
  woz[data + 2] = write_protected ? 1 : 0;
  std::fill_n(woz.begin() + 8, 4, 0);
  return woz;
}

}  // namespace

TEST(WriteProtectedWoz, ChangesAreRefusedAndReadingWorks) {
  const std::string refusal =
      "  Error : Image 'disk.woz' is write-protected : nothing written (clear its write "
      "protection first).\n";
  const std::vector<std::vector<std::string>> changing = {
      {"ADDFILE", "disk.woz", "/GUARDED", "new.txt"},
      {"DELETEFILE", "disk.woz", "/GUARDED/KEEP"},
      {"RENAMEVOLUME", "disk.woz", "OTHER"},
      {"CREATEFOLDER", "disk.woz", "/GUARDED/SUB"},
      {"DELETEVOLUME", "disk.woz"},
  };
  for (int version : {1, 2}) {
    for (bool write_protected : {true, false}) {
      SCOPED_TRACE("WOZ " + std::to_string(version) + (write_protected ? " write-protected" : " writable"));
      for (const std::vector<std::string>& command : changing) {
        SCOPED_TRACE(command[0]);
        temp_folder folder;
        std::vector<uint8_t> woz = woz_of(version, write_protected);
        write_file(folder.path() / "disk.woz", woz);
        write_file(folder.path() / "new.txt", pattern_bytes(300, 8));
        run_result result = run_prodisk(command, folder.path().string());
        if (write_protected) {
          EXPECT_EQ(result.exit_code, 3);
          EXPECT_EQ(result.output, banner() + refusal);
          EXPECT_EQ(read_file(folder.path() / "disk.woz"), woz);
        } else {
          EXPECT_EQ(result.exit_code, 0) << result.output;
          EXPECT_NE(read_file(folder.path() / "disk.woz"), woz);
        }
      }
      temp_folder folder;
      std::vector<uint8_t> woz = woz_of(version, write_protected);
      write_file(folder.path() / "disk.woz", woz);
      std::string where = folder.path().string();
      EXPECT_EQ(run_prodisk({"CATALOG", "disk.woz"}, where).exit_code, 0);
      EXPECT_EQ(run_prodisk({"CHECKVOLUME", "disk.woz"}, where).exit_code, 0);
      EXPECT_EQ(run_prodisk({"EXTRACTVOLUME", "disk.woz", "out"}, where).exit_code, 0);
      EXPECT_EQ(read_file(folder.path() / "out" / "GUARDED" / "KEEP#060000"), pattern_bytes(1500, 4));
      // Formatting a write-protected disk is a change too.
      run_result create = run_prodisk({"CREATEVOLUME", "disk.woz", "NEW", "140KB"}, where);
      if (write_protected) {
        EXPECT_EQ(create.exit_code, 3);
        EXPECT_EQ(create.output, banner() + "  - Create volume 'disk.woz' :\n" + refusal);
        EXPECT_EQ(read_file(folder.path() / "disk.woz"), woz);
      } else {
        EXPECT_EQ(create.exit_code, 0) << create.output;
      }
    }
  }
}
