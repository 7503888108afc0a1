// The options that give an added file its ProDOS type, auxiliary type and
// name: ADDFILE, REPLACEFILE and ADDFOLDER, and the refusals that change
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/volume_change_support.h"

using namespace test_support;

namespace {

struct type_option_case {
  std::vector<std::string> arguments;  // after the image, disk.po
  const char* prodos_path;             // the file as it comes out
  uint8_t file_type;
  uint16_t aux_type;
};

// The rows vary the place of the options, their long, short and '=' forms, and hex values written
// plain, with '$' or with '0x'. What no option gives comes from the '#' suffix if there is one,
// else it is 0: thing#040000 with aux 0300 keeps type 04. Names come out in capitals.
const type_option_case type_option_cases[] = {
    {{"ADDFILE", "/VOL", "hello", "--type", "BIN", "--aux", "0803"}, "/VOL/HELLO", 0x06, 0x0803},
    {{"ADDFILE", "/VOL", "-t", "sys", "-a", "$2000", "hello"}, "/VOL/HELLO", 0xFF, 0x2000},
    {{"ADDFILE", "/VOL", "hello", "--type=TXT"}, "/VOL/HELLO", 0x04, 0x0000},
    {{"ADDFILE", "/VOL", "hello", "--aux=0x4000", "--type=$FC"}, "/VOL/HELLO", 0xFC, 0x4000},
    {{"ADDFILE", "/VOL/SUB", "hello", "--name", "HELLO.SYSTEM", "-t", "SYS"}, "/VOL/SUB/HELLO.SYSTEM", 0xFF, 0},
    {{"ADDFILE", "/VOL", "-n", "Run.Me", "hello"}, "/VOL/RUN.ME", 0x00, 0},
    // The option wins over the suffix of the host name.
    {{"ADDFILE", "/VOL", "thing#040000", "--type", "BIN", "--aux", "0803"}, "/VOL/THING", 0x06, 0x0803},
    {{"ADDFILE", "/VOL", "thing#040000", "--aux", "0300"}, "/VOL/THING", 0x04, 0x0300},
    {{"REPLACEFILE", "/VOL", "hello", "--name", "OLD", "--type", "BIN", "--aux", "0803"}, "/VOL/OLD", 0x06, 0x0803},
    {{"ADDFOLDER", "/VOL/TREE", "tree", "--type", "BIN", "--aux", "6000"}, "/VOL/TREE/INNER", 0x06, 0x6000},
};

}  // namespace

TEST(TypeOptions, TheAddedFileTakesTheTypeAndNameTheOptionsGive) {
  for (const type_option_case& test : type_option_cases) {
    SCOPED_TRACE(test.arguments[0] + " " + test.prodos_path);
    temp_folder folder;
    write_file(folder.path() / "hello", {'H', 'I', 0x00, 0x1A});
    write_file(folder.path() / "thing#040000", {'T', 'X', 'T'});
    // For ADDFOLDER the options apply to the file inside, which comes out as /VOL/TREE/INNER.
    std::filesystem::create_directory(folder.path() / "tree");
    write_file(folder.path() / "tree" / "inner", {1, 2, 3});
    volume_builder volume(280, "VOL");
    // REPLACEFILE needs an OLD to replace. Its type 04 and aux 1111 differ from the 06 and 0803
    // asked for, so values left over from the old entry would show.
    volume.add_file(volume.root(), "OLD", pattern_bytes(700), {.file_type = 0x04, .aux_type = 0x1111});
    std::vector<std::string> arguments = test.arguments;
    // The image goes right after the command name: ADDFILE /VOL hello becomes ADDFILE disk.po /VOL
    // hello. run_change saves the volume under that same name.
    arguments.insert(arguments.begin() + 1, "disk.po");
    change_run run = run_change(folder, volume, arguments);
    EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
    // at() throws on a path that is not there, so the test stops here and prints the run's output
    // instead.
    ASSERT_TRUE(run.volume.files.count(test.prodos_path)) << run.result.output;
    const file_snapshot& file = run.volume.files.at(test.prodos_path);
    EXPECT_EQ(file.file_type, test.file_type);
    EXPECT_EQ(file.aux_type, test.aux_type);
    expect_consistent(run.volume);
  }
}

struct option_refusal_case {
  std::vector<std::string> arguments;  // after the image, disk.po
  const char* message;                 // the first line after the banner
  int exit_code;
};

// Exit code 2 marks arguments refused before any progress line; the invalid name gets 5, after
// that line is printed. Plain values are read as hex, so 12345 does not fit 16 bits: 0x12345 is
// 74565.
const option_refusal_case option_refusal_cases[] = {
    {{"ADDFILE", "/VOL", "hello", "--type", "XYZ"}, "  Error : Invalid file type 'XYZ'.\n", 2},
    {{"ADDFILE", "/VOL", "hello", "--type", "123"}, "  Error : Invalid file type '123'.\n", 2},
    {{"ADDFILE", "/VOL", "hello", "--aux", "12345"}, "  Error : Invalid auxiliary type '12345'.\n", 2},
    {{"ADDFILE", "/VOL", "hello", "--aux"}, "  Error : A value must follow the option '--aux'.\n", 2},
    {{"ADDFILE", "/VOL", "hello", "--name", "9LIVES"}, "  - Add file 'hello' :\n", 5},
    // A command that adds no file takes none of them.
    {{"DELETEFILE", "/VOL/OLD", "--type", "BIN"}, "Usage : ", 2},
    {{"ADDFOLDER", "/VOL/TREE", "tree", "--name", "OTHER"}, "Usage : ", 2},
};

TEST(TypeOptions, AWrongOptionChangesNothing) {
  for (const option_refusal_case& test : option_refusal_cases) {
    SCOPED_TRACE(test.arguments[0] + " " + test.arguments.back());
    temp_folder folder;
    write_file(folder.path() / "hello", {'H', 'I'});
    std::filesystem::create_directory(folder.path() / "tree");
    write_file(folder.path() / "tree" / "inner", {1, 2, 3});
    volume_builder volume(280, "VOL");
    volume.add_file(volume.root(), "OLD", pattern_bytes(700));
    std::vector<std::string> arguments = test.arguments;
    arguments.insert(arguments.begin() + 1, "disk.po");
    change_run run = run_change(folder, volume, arguments);
    EXPECT_EQ(run.result.exit_code, test.exit_code);
    // Compares just the start of the output, cut to the length of banner plus message, so that
    // usage text or an error line after it does not matter.
    EXPECT_EQ(run.result.output.substr(0, banner().size() + std::string(test.message).size()), banner() + test.message);
    // The image must stay the same byte for byte, not merely read back as an equal volume.
    EXPECT_EQ(run.after, run.before);
  }
}

TEST(TypeOptions, AnInvalidNameIsRefusedAsTheHostNameWouldBe) {
  temp_folder folder;
  write_file(folder.path() / "hello", {'H', 'I'});
  volume_builder volume(280, "VOL");
  change_run run = run_change(folder, volume, {"ADDFILE", "disk.po", "/VOL", "hello", "--name", "9LIVES"});
  // Checks the whole output, where the table above compares its start: the progress line names the
  // host file, the error the name given by the option.
  EXPECT_EQ(run.result.output, output_of("  - Add file 'hello' :\n", "  Error : Invalid Prodos File name '9LIVES'.\n"));
  EXPECT_EQ(run.after, run.before);
}
