// REPLACEFILE end to end: the old file gives way to the host file whatever its
// type; a missing old file is reported and the new one added; a failing add
// writes nothing, so the old file stays. Also: every command of deleting,
// renaming, moving and replacing refuses an image that is not ProDOS.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/volume_change_support.h"

using namespace test_support;

namespace {

struct replace_setup {
  temp_folder folder;
  volume_builder volume{280, "VOL"};
  directory_handle dir;

  replace_setup() {
    dir = volume.add_folder(volume.root(), "DIR");
    volume.add_file(dir, "THING.S16", pattern_bytes(2000, 1), {.file_type = 0x06, .aux_type = 0x1234});
    volume.add_file(dir, "OTHER", pattern_bytes(300, 2));
    std::filesystem::create_directory(folder.path() / "host");
  }

  std::string host(const std::string& name, const std::vector<uint8_t>& bytes) {
    write_file(folder.path() / "host" / name, bytes);
    return "host/" + name;
  }
};

}  // namespace

TEST(ReplaceFile, NewContentsAndTypeUnderTheSameName) {
  replace_setup setup;
  std::string host = setup.host("Thing.S16#B30100", pattern_bytes(5000, 9));
  change_run run = run_change(setup.folder, setup.volume, {"REPLACEFILE", "disk.po", "/VOL/DIR", host});
  EXPECT_EQ(run.result.exit_code, 0);
  EXPECT_EQ(run.result.output, output_of("  - Replacing file '" + host + "' :\n"));
  const file_snapshot& file = run.volume.files.at("/VOL/DIR/THING.S16");
  EXPECT_EQ(file.data, pattern_bytes(5000, 9));
  EXPECT_EQ(file.file_type, 0xB3);
  EXPECT_EQ(file.aux_type, 0x0100);
  EXPECT_EQ(file.name_case, "Thing.S16");
  EXPECT_EQ(run.volume.files.at("/VOL/DIR/OTHER").data, pattern_bytes(300, 2));
  EXPECT_EQ(run.volume.files.size(), 2u);
  expect_consistent(run.volume);
  expect_check_volume_clean(setup.folder);
}

TEST(ReplaceFile, MissingOldFileIsReportedAndTheNewOneAdded) {
  replace_setup setup;
  std::string host = setup.host("NEW", pattern_bytes(700, 4));
  change_run run = run_change(setup.folder, setup.volume, {"REPLACEFILE", "disk.po", "/VOL/DIR", host});
  EXPECT_EQ(run.result.output, output_of("  - Replacing file '" + host + "' :\n",
                                         "  Error : Can't get file from Image.\n"
                                         "  Error : Invalid Prodos File path '/VOL/DIR/NEW'.\n"));
  EXPECT_EQ(run.volume.files.at("/VOL/DIR/NEW").data, pattern_bytes(700, 4));
  EXPECT_EQ(run.volume.files.size(), 3u);
  expect_consistent(run.volume);
  expect_check_volume_clean(setup.folder);
}

// The add needs more room than the volume has, even with the old file's blocks
// given back: nothing is written and the old file stays as it was.
TEST(ReplaceFile, FailingAddLeavesTheOldFile) {
  replace_setup setup;
  volume_snapshot before = read_volume_bytes(setup.volume.bytes());
  int free_after_delete = before.free_blocks + 5;  // THING.S16: an index block and four data blocks
  std::string host = setup.host("THING.S16", pattern_bytes(200000, 3));  // a tree: 391 data, 2 index, 1 master
  change_run run = run_change(setup.folder, setup.volume, {"REPLACEFILE", "disk.po", "/VOL/DIR", host});
  EXPECT_EQ(run.result.output,
            output_of("  - Replacing file '" + host + "' :\n",
                      "  Error : No enough space in the image : '" + std::to_string(394 * 512) + "' bytes required ('" +
                          std::to_string(free_after_delete * 512) + "' bytes available).\n"));
  EXPECT_EQ(run.after, run.before);
  EXPECT_EQ(run.volume.files.at("/VOL/DIR/THING.S16").data, pattern_bytes(2000, 1));
}

TEST(ChangingCommands, RefuseAnImageThatIsNotProdos) {
  temp_folder folder;
  std::string image = folder.file("pascal.po");
  std::vector<uint8_t> foreign(280 * 512, 0);
  foreign[2 * 512 + 4] = 0x07;  // not a volume directory header
  write_file(image, foreign);
  write_file(folder.file("F"), pattern_bytes(10));
  const std::vector<std::vector<std::string>> commands = {
      {"DELETEFOLDER", image, "/VOL/DIR"},
      {"DELETEVOLUME", image},
      {"RENAMEFILE", image, "/VOL/F", "G"},
      {"RENAMEFOLDER", image, "/VOL/D", "E"},
      {"MOVEFILE", image, "/VOL/F", "/VOL/D"},
      {"MOVEFOLDER", image, "/VOL/D", "/VOL/E"},
      {"REPLACEFILE", image, "/VOL", folder.file("F")},
  };
  for (const auto& command : commands) {
    run_result run = run_prodisk(command);
    EXPECT_EQ(run.exit_code, 3) << command[0];
    EXPECT_EQ(run.output, banner() + "  Error : Not a ProDOS volume : '" + image + "'.\n") << command[0];
    EXPECT_EQ(read_file(image), foreign) << command[0];
  }
}
