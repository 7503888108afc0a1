// Commands that change a volume refuse an image whose block 2 holds no ProDOS
// volume directory header, and leave its bytes alone; reading commands still run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

TEST(VolumeSignatureEndToEnd, ChangingCommandsRefuseAnotherFileSystem) {
  temp_folder folder;
  std::string image = folder.file("dos33.po");
  // A 140 KB image that is not ProDOS: every byte $A0, as on many DOS 3.3 disks.
  std::vector<uint8_t> foreign(280 * 512, 0xA0);
  write_file(image, foreign);
  const std::vector<std::vector<std::string>> commands = {
      {"CREATEFOLDER", image, "/VOL/DIR"},
      {"ADDFILE", image, "/VOL", folder.file("none")},
      {"ADDFOLDER", image, "/VOL", folder.path().string()},
      {"DELETEFILE", image, "/VOL/FILE"},
      {"RENAMEVOLUME", image, "NEW"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    run_result run = run_prodisk(command);
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.output, banner() + "  Error : Not a ProDOS volume : '" + image + "'.\n");
    EXPECT_EQ(read_file(image), foreign);
  }
  run_result catalog = run_prodisk({"CATALOG", image});
  EXPECT_EQ(catalog.exit_code, 0);
}
