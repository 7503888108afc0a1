// Every command once in success and once or more in failure, with its exit
// code: 0 when everything asked for was done, 5 when the command ran and
// reported an error, and the driver's own 1 to 4. Scripts and make rely on them.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <string>
#include <vector>

#include "host/host_file.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

// The scratch folder of one case: disk.po with /VOL/FILE and /VOL/DIR/INNER,
// damaged.po whose bitmap calls a free block used, and host files.
void prepare_scratch(const temp_folder& folder) {
  volume_builder volume(280, "VOL");
  volume.add_file(volume.root(), "FILE", pattern_bytes(10));
  directory_handle dir = volume.add_folder(volume.root(), "DIR");
  volume.add_file(dir, "INNER", pattern_bytes(20));
  volume.save(folder.file("disk.po"));
  volume.set_free(200, false);
  volume.save(folder.file("damaged.po"));

  write_file(folder.path() / "NEW.TXT", pattern_bytes(30));
  write_file(folder.path() / "FILE", pattern_bytes(40));  // FILE's name, for a clash and REPLACEFILE
  write_file(folder.path() / "bad_name", pattern_bytes(5));
  write_file(folder.path() / "BIG.BIN", pattern_bytes(200 * 1024));  // more than a 140 KB volume holds
  std::filesystem::create_directories(folder.path() / "tree" / "SUB");
  write_file(folder.path() / "tree" / "A.TXT", pattern_bytes(3));
  write_file(folder.path() / "tree" / "SUB" / "B.TXT", pattern_bytes(4));
  std::filesystem::create_directories(folder.path() / "badtree");
  write_file(folder.path() / "badtree" / "GOOD", pattern_bytes(3));
  write_file(folder.path() / "badtree" / "no good", pattern_bytes(3));
  write_text(folder.path() / "SRC.S", "START LDA #$01 ; one\n");
  write_file(folder.path() / "out", {});  // a file where EXTRACTVOLUME wants a folder
}

struct exit_case {
  std::vector<std::string> arguments;
  int exit_code;
  std::string message;  // a line the run prints (empty: none checked)
};

std::string describe(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& word : arguments) text += word + " ";
  return text;
}

void run_cases(const std::vector<exit_case>& cases) {
  for (const exit_case& c : cases) {
    SCOPED_TRACE(describe(c.arguments));
    temp_folder folder;
    prepare_scratch(folder);
    run_result result = run_prodisk(c.arguments, folder.path().string());
    EXPECT_EQ(result.exit_code, c.exit_code);
    if (!c.message.empty()) {
      EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    }
    // A run that ends with 0 printed no error line, but for REPLACEFILE's
    // delete of a file that is not there yet.
    if (c.exit_code == 0 && c.arguments[0] != "REPLACEFILE") {
      EXPECT_EQ(result.output.find("\n  Error"), std::string::npos) << result.output;
    }
  }
}

}  // namespace

TEST(ExitCodes, InspectingAndExtracting) {
  run_cases({
      {{"CATALOG", "disk.po"}, 0, "/VOL/"},
      {{"CATALOG", "missing.po"}, 3, "  Error, Impossible to load Image file : 'missing.po'\n"},
      {{"CHECKVOLUME", "disk.po"}, 0, ""},
      {{"CHECKVOLUME", "disk.po", "-V"}, 0, ""},
      {{"CHECKVOLUME", "damaged.po"},
       5,
       "    => Block 00C8 is declared IN USE in the Bitmap, but it not referenced by any object\n"},
      {{"CHECKVOLUME", "damaged.po", "-V"}, 5, ""},
      {{"EXTRACTFILE", "disk.po", "/VOL/FILE", "x"}, 0, ""},
      {{"EXTRACTFILE", "disk.po", "/VOL/NOPE", "x"}, 5, "  Error : Can't get file from Image, File not found.\n"},
      {{"EXTRACTFOLDER", "disk.po", "/VOL/DIR", "x"}, 0, "    => File(s) : 1,  Folder(s) : 1,  Error(s) : 0\n"},
      {{"EXTRACTFOLDER", "disk.po", "/VOL/NOPE", "x"}, 4, "Folder not found"},
      {{"EXTRACTVOLUME", "disk.po", "x"}, 0, "    => File(s) : 2,  Folder(s) : 1,  Error(s) : 0\n"},
      {{"EXTRACTVOLUME", "disk.po", "out"},
       5,
       "  Error : Can't create folder : '" + with_host_separators("out/VOL/") + "'.\n"},
  });
}

TEST(ExitCodes, AddingAndCreating) {
  run_cases({
      {{"ADDFILE", "disk.po", "/VOL", "NEW.TXT"}, 0, ""},
      {{"ADDFILE", "disk.po", "/VOL/NEWDIR", "NEW.TXT"}, 0, "      + Add Folder : /VOL/NEWDIR\n"},
      {{"ADDFILE", "disk.po", "/VOL", "PRODOS#FF0000"}, 5, "  Error : Impossible to open file 'PRODOS#FF0000'.\n"},
      {{"ADDFILE", "disk.po", "/VOL", "FILE"}, 5, "A file already exist with the same name 'FILE'"},
      {{"ADDFILE", "disk.po", "/VOL", "bad_name"}, 5, "  Error : Invalid Prodos File name 'BAD_NAME'.\n"},
      {{"ADDFILE", "disk.po", "/VOL", "BIG.BIN"}, 5, "  Error : No enough space in the image"},
      {{"ADDFILE", "disk.po", "/OTHER", "NEW.TXT"}, 5, "  Error : Invalid Prodos Volume name : OTHER\n"},
      {{"REPLACEFILE", "disk.po", "/VOL", "FILE"}, 0, ""},
      // Not there yet: the delete says so, the file is added, and that was the task.
      {{"REPLACEFILE", "disk.po", "/VOL", "NEW.TXT"}, 0, "  Error : Invalid Prodos File path '/VOL/NEW.TXT'.\n"},
      {{"REPLACEFILE", "disk.po", "/VOL", "BIG.BIN"}, 5, "  Error : No enough space in the image"},
      {{"ADDFOLDER", "disk.po", "/VOL/T", "tree"}, 0, "    => File(s) : 2,  Folder(s) : 2,  Error(s) : 0\n"},
      {{"ADDFOLDER", "disk.po", "/VOL/T", "badtree"}, 5, "    => File(s) : 1,  Folder(s) : 1,  Error(s) : 1\n"},
      {{"ADDFOLDER", "disk.po", "/VOL/T", "nothere"},
       5,
       "  Error : Impossible to get files list from location 'nothere'.\n"},
      {{"CREATEFOLDER", "disk.po", "/VOL/A/B"}, 0, ""},
      {{"CREATEFOLDER", "disk.po", "/VOL/FILE/B"}, 5, "The name is already used by a File 'FILE'"},
      {{"CREATEVOLUME", "new.po", "NEW", "140KB"}, 0, ""},
      {{"CREATEVOLUME", "new.po", "1NEW", "140KB"}, 3, "  Error : Invalid Prodos name '1NEW'.\n"},
  });
}

TEST(ExitCodes, ChangingTheTree) {
  run_cases({
      {{"DELETEFILE", "disk.po", "/VOL/FILE"}, 0, ""},
      {{"DELETEFILE", "disk.po", "/VOL/NOPE"}, 5, "  Error : Invalid Prodos File path '/VOL/NOPE'.\n"},
      {{"DELETEFOLDER", "disk.po", "/VOL/DIR"}, 0, ""},
      {{"DELETEFOLDER", "disk.po", "/VOL/NOPE"}, 5, "  Error : Invalid Prodos Folder path '/VOL/NOPE'.\n"},
      {{"DELETEVOLUME", "disk.po"}, 0, ""},
      {{"DELETEVOLUME", "missing.po"}, 3, ""},
      {{"RENAMEFILE", "disk.po", "/VOL/FILE", "Other"}, 0, ""},
      {{"RENAMEFILE", "disk.po", "/VOL/NOPE", "Other"}, 5, "  Error : Invalid Prodos File path '/VOL/NOPE'.\n"},
      {{"RENAMEFILE", "disk.po", "/VOL/FILE", "1BAD"}, 5, "  Error : Invalid Prodos name '1BAD'.\n"},
      {{"RENAMEFILE", "disk.po", "/VOL/FILE", "DIR"}, 5, "The name is already used.\n"},
      {{"RENAMEFOLDER", "disk.po", "/VOL/DIR", "Docs"}, 0, ""},
      {{"RENAMEFOLDER", "disk.po", "/VOL/NOPE", "Docs"}, 5, "  Error : Invalid Prodos Folder path '/VOL/NOPE'.\n"},
      {{"RENAMEVOLUME", "disk.po", "NewVol"}, 0, ""},
      {{"RENAMEVOLUME", "disk.po", "NEW VOL"}, 5, "  Error : Invalid Prodos name 'NEW VOL'.\n"},
      {{"MOVEFILE", "disk.po", "/VOL/FILE", "/VOL/DIR"}, 0, ""},
      {{"MOVEFILE", "disk.po", "/VOL/NOPE", "/VOL/DIR"}, 5, "  Error : Invalid Prodos File path '/VOL/NOPE'.\n"},
      {{"MOVEFOLDER", "disk.po", "/VOL/DIR", "/VOL/X"}, 0, ""},
      {{"MOVEFOLDER", "disk.po", "/VOL/DIR", "/VOL/DIR/X"}, 5, "The Folder is moved under itself"},
  });
}

TEST(ExitCodes, TextToolsAndDriver) {
  run_cases({
      {{"CLEARHIGHBIT", "SRC.S"}, 0, ""},
      {{"CLEARHIGHBIT", "NONE.S"}, 5, "  Error : Impossible to open file 'NONE.S'.\n"},
      {{"SETHIGHBIT", "SRC.S"}, 0, ""},
      {{"SETHIGHBIT", "NONE.S"}, 5, "  Error : Impossible to open file 'NONE.S'.\n"},
      {{"INDENTFILE", "SRC.S"}, 0, ""},
      {{"INDENTFILE", "NONE.S"}, 5, "  Error : Impossible to open file 'NONE.S'.\n"},
      {{"OUTDENTFILE", "SRC.S"}, 0, ""},
      {{"OUTDENTFILE", "NONE.S"}, 5, "  Error : Impossible to open file 'NONE.S'.\n"},
      {{"--help"}, 0, "Usage : prodisk COMMAND"},
      {{"-h"}, 0, "Usage : prodisk COMMAND"},
      {{"help"}, 0, "Usage : prodisk COMMAND"},
      {{"--version"}, 0, "prodisk v 1.3"},
      {{}, 1, "Usage : prodisk COMMAND"},
      {{"--help", "CATALOG"}, 2, "Usage : prodisk COMMAND"},
      {{"NOSUCH", "disk.po"}, 2, "Usage : prodisk COMMAND"},
  });
}

// A text command over a set of files, one of which it cannot lay out: the
// others are done, and the run says that one failed.
TEST(ExitCodes, TextToolFailingOnOneFileOfItsSet) {
  temp_folder folder;
  write_text(folder.path() / "A.S", "A LDA #1\n");
  write_text(folder.path() / "B.S", "B ASC \"unclosed\n");
  write_text(folder.path() / "C.S", "C LDA #3\n");
  run_result result = run_prodisk({"INDENTFILE", "*.S"}, folder.path().string());
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_NE(result.output.find("  Error processing line 1"), std::string::npos) << result.output;
  EXPECT_NE(read_text(folder.path() / "A.S"), "A LDA #1\n");
  EXPECT_EQ(read_text(folder.path() / "B.S"), "B ASC \"unclosed\n");
  EXPECT_NE(read_text(folder.path() / "C.S"), "C LDA #3\n");
}

// An image that cannot be written: the command did its work in memory only.
TEST(ExitCodes, ImageThatCannotBeWritten) {
  temp_folder folder;
  prepare_scratch(folder);
  std::string image = folder.file("disk.po");
  bool immutable = false;
#ifndef _WIN32
  if (geteuid() == 0) {
    // Root writes read-only files on POSIX hosts; an immutable one it cannot.
    immutable = std::system(("chattr +i '" + image + "' 2>/dev/null").c_str()) == 0;
    if (!immutable) GTEST_SKIP() << "no way to make the image unwritable for root";
  }
#endif
  // The read-only attribute on Windows.
  if (!immutable)
    std::filesystem::permissions(image,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  // wine run by root lets root write a read-only file, as POSIX does.
  if (host_file probe; probe.open(image, host_open_mode::update))
    GTEST_SKIP() << "this user may write the image all the same";
  std::vector<uint8_t> before = read_file(image);
  run_result result = run_prodisk({"ADDFILE", image, "/VOL", folder.file("NEW.TXT")});
  if (immutable) (void)std::system(("chattr -i '" + image + "'").c_str());
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_NE(result.output.find("  Error : Impossible to open Prodos image '" + image + "' for writing.\n"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(read_file(image), before);
}
