// EXTRACTFILE and EXTRACTFOLDER end to end: where the files land, what is
// printed and counted, and the lookup failures.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

std::string sidecar_line(const std::string& name, const std::string& type, const std::string& aux) {
  return name + "=Type(" + type + "),AuxType(" + aux + "),VersionCreate(00),MinVersion(00),Access(E3),FolderInfo1(" +
         std::string(36, '0') + "),FolderInfo2(" + std::string(36, '0') + ")" +
         created_item_where_host_cannot(test_creation_date, test_creation_time);
}

struct small_volume {
  volume_builder volume{280, "VOL"};
  std::vector<uint8_t> top = pattern_bytes(700, 3);
  std::vector<uint8_t> inside = pattern_bytes(40, 5);
  std::vector<uint8_t> deeper = pattern_bytes(1200, 7);

  small_volume() {
    volume.add_file(volume.root(), "TOP", top, {.file_type = 0x04, .aux_type = 0x1234});
    directory_handle dir = volume.add_folder(volume.root(), "DIR");
    volume.add_file(dir, "INSIDE", inside);
    directory_handle sub = volume.add_folder(dir, "SUB");
    volume.add_file(sub, "DEEPER", deeper, {.file_type = 0xB3});
    volume.add_folder(sub, "NOTHING");
  }
};

}  // namespace

TEST(ExtractFile, CreatesTheMissingOutputFolderAndCountsNothing) {
  small_volume sample;
  temp_folder folder;
  sample.volume.save(folder.file("disk.po"));
  run_result result = run_prodisk({"EXTRACTFILE", "disk.po", "/vol/dir/sub/deeper", "a/b/c"}, folder.path().string());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, banner() + "  - Extract file '/vol/dir/sub/deeper'\n");
  EXPECT_EQ(read_file(folder.path() / "a/b/c/DEEPER#B30000"), sample.deeper);
  EXPECT_EQ(read_text(folder.path() / "a/b/c/_FileInformation.txt"), sidecar_line("DEEPER", "B3", "0000"));
}

TEST(ExtractFile, EmptyOutputFolderIsTheCurrentFolderAndATrailingSeparatorChangesNothing) {
  small_volume sample;
  temp_folder folder;
  sample.volume.save(folder.file("disk.po"));
  ASSERT_EQ(run_prodisk({"EXTRACTFILE", "disk.po", "/VOL/TOP", ""}, folder.path().string()).exit_code, 0);
  EXPECT_EQ(read_file(folder.path() / "TOP#041234"), sample.top);
  EXPECT_EQ(read_text(folder.path() / "_FileInformation.txt"), sidecar_line("TOP", "04", "1234"));

  ASSERT_EQ(run_prodisk({"EXTRACTFILE", "disk.po", "/VOL/TOP", "out"}, folder.path().string()).exit_code, 0);
  ASSERT_EQ(run_prodisk({"EXTRACTFILE", "disk.po", "/VOL/DIR/INSIDE", "out/"}, folder.path().string()).exit_code, 0);
  ASSERT_EQ(run_prodisk({"EXTRACTFILE", "disk.po", "/VOL/TOP", "out//"}, folder.path().string()).exit_code, 0);
  EXPECT_EQ(read_file(folder.path() / "out/TOP#041234"), sample.top);
  EXPECT_EQ(read_file(folder.path() / "out/INSIDE#060000"), sample.inside);
  EXPECT_EQ(read_text(folder.path() / "out/_FileInformation.txt"),
            sidecar_line("INSIDE", "06", "0000") + host_line_end + sidecar_line("TOP", "04", "1234") + host_line_end);
}

TEST(ExtractFile, FailuresPrintOneMessage) {
  small_volume sample;
  temp_folder folder;
  sample.volume.save(folder.file("disk.po"));
  write_text(folder.path() / "blocker", "a file where a folder should go");
  struct failure_case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const failure_case cases[] = {
      {{"EXTRACTFILE", "disk.po", "/VOL/MISSING", "out"},
       "  - Extract file '/VOL/MISSING'\n  Error : Can't get file from Image, File not found.\n"},
      {{"EXTRACTFILE", "disk.po", "/OTHER/TOP", "out"},
       "  - Extract file '/OTHER/TOP'\n  Error : Can't get file from Image, Wrong volume name.\n"},
      {{"EXTRACTFILE", "disk.po", "/VOL/DIR/", "out"},
       "  - Extract file '/VOL/DIR/'\n  Error : Can't get file from Image : Directory name.\n"},
      {{"EXTRACTFILE", "disk.po", "/VOL/TOP", "blocker/sub"},
       "  - Extract file '/VOL/TOP'\n  Error : Can't create output folder 'blocker/sub'.\n"},
  };
  for (const failure_case& c : cases) {
    run_result result = run_prodisk(c.arguments, folder.path().string());
    EXPECT_EQ(result.exit_code, 5) << c.message;
    EXPECT_EQ(result.output, banner() + c.message);
  }
  EXPECT_FALSE(fs::exists(folder.path() / "out"));
}

TEST(ExtractFolder, ExtractsTheNamedFolderCountingItToo) {
  small_volume sample;
  temp_folder folder;
  sample.volume.save(folder.file("disk.po"));
  run_result result = run_prodisk({"EXTRACTFOLDER", "disk.po", "/VOL/DIR", "out"}, folder.path().string());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, banner() +
                               "  - Extract folder '/VOL/DIR' :\n"
                               "      o Extract File   : /VOL/DIR/INSIDE\n"
                               "      + Extract Folder : /VOL/DIR/SUB\n"
                               "      o Extract File   : /VOL/DIR/SUB/DEEPER\n"
                               "      + Extract Folder : /VOL/DIR/SUB/NOTHING\n"
                               "    => File(s) : 2,  Folder(s) : 3,  Error(s) : 0\n");
  EXPECT_EQ(read_file(folder.path() / "out/DIR/INSIDE#060000"), sample.inside);
  EXPECT_EQ(read_file(folder.path() / "out/DIR/SUB/DEEPER#B30000"), sample.deeper);
  EXPECT_TRUE(fs::is_directory(folder.path() / "out/DIR/SUB/NOTHING"));
  EXPECT_FALSE(fs::exists(folder.path() / "out/TOP#041234"));
}
