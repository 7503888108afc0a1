// RENAMEFILE, RENAMEFOLDER and RENAMEVOLUME end to end: the exact bytes that
// change, the refusals that change nothing, and a consistent volume after.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "e2e/volume_change_support.h"

using namespace test_support;

namespace {

struct sample_volume {
  volume_builder volume{280, "VOL"};
  entry_place readme;
  entry_place long_name;
  entry_place dir;
  int dir_key = 0;
  entry_place inner;

  sample_volume() {
    readme = volume.add_file(volume.root(), "README", pattern_bytes(300));
    long_name = volume.add_file(volume.root(), "TWELVE.CHARS", pattern_bytes(900, 3));
    volume.add_file(volume.root(), "OTHER", pattern_bytes(20, 5));
    directory_handle folder = volume.add_folder(volume.root(), "DIR");
    dir = {folder.entry_block, folder.entry_offset};
    dir_key = folder.blocks[0];
    inner = volume.add_file(folder, "INNER", pattern_bytes(700, 9));
    volume.add_folder(folder, "SUB");
  }
};

size_t at(const entry_place& place, size_t field = 0) {
  return static_cast<size_t>(place.block) * 512 + place.offset + field;
}

void expect_unchanged(const change_run& run) {
  EXPECT_EQ(run.after, run.before);
  expect_consistent(run.volume);
}

}  // namespace

TEST(RenameFile, NewLetterCaseKeepsTheStoredNameAndWritesTheFlagsWord) {
  temp_folder folder;
  sample_volume sample;
  change_run run = run_change(folder, sample.volume, {"RENAMEFILE", "disk.po", "/VOL/README", "ReadMe"});
  EXPECT_EQ(run.result.exit_code, 0);
  EXPECT_EQ(run.result.output, output_of("  - Rename file '/VOL/README' as 'ReadMe' :\n"));
  std::vector<uint8_t> expected = run.before;
  put_u16(expected, at(sample.readme, 28), 0xBA00);
  EXPECT_EQ(run.after, expected);
  EXPECT_EQ(run.volume.files.at("/VOL/README").name_case, "ReadMe");
  expect_consistent(run.volume);
  expect_check_volume_clean(folder);
}

TEST(RenameFile, ShorterNameLeavesTheOldTailBehindTheNewLength) {
  temp_folder folder;
  sample_volume sample;
  change_run run = run_change(folder, sample.volume, {"RENAMEFILE", "disk.po", "/vol/twelve.chars", "abc"});
  EXPECT_EQ(run.result.output, output_of("  - Rename file '/vol/twelve.chars' as 'abc' :\n"));
  std::vector<uint8_t> expected = run.before;
  expected[at(sample.long_name)] = 0x23;  // sapling, three characters
  expected[at(sample.long_name, 1)] = 'A';
  expected[at(sample.long_name, 2)] = 'B';
  expected[at(sample.long_name, 3)] = 'C';
  put_u16(expected, at(sample.long_name, 28), 0xF000);
  EXPECT_EQ(run.after, expected);
  EXPECT_EQ(std::string(run.after.begin() + static_cast<long>(at(sample.long_name, 4)),
                        run.after.begin() + static_cast<long>(at(sample.long_name, 13))),
            "LVE.CHARS");
  ASSERT_TRUE(run.volume.files.count("/VOL/ABC"));
  EXPECT_EQ(run.volume.files.at("/VOL/ABC").data, pattern_bytes(900, 3));
  EXPECT_EQ(run.volume.files.size(), 4u);
  expect_consistent(run.volume);
  expect_check_volume_clean(folder);
}

TEST(RenameFile, FileInAFolder) {
  temp_folder folder;
  sample_volume sample;
  change_run run = run_change(folder, sample.volume, {"RENAMEFILE", "disk.po", "/VOL/DIR/INNER", "Out.Er"});
  std::vector<uint8_t> expected = run.before;
  expected[at(sample.inner)] = 0x26;
  std::string stored = "OUT.ER";
  std::copy(stored.begin(), stored.end(), expected.begin() + static_cast<long>(at(sample.inner, 1)));
  put_u16(expected, at(sample.inner, 28), 0x8000 | 0x2000 | 0x1000 | 0x0200);
  EXPECT_EQ(run.after, expected);
  EXPECT_EQ(run.volume.files.at("/VOL/DIR/OUT.ER").data, pattern_bytes(700, 9));
  expect_consistent(run.volume);
}

TEST(RenameFile, RefusalsChangeNothing) {
  struct refusal {
    std::string path, name, messages;
  } cases[] = {
      {"/VOL/README", "README", ""},  // the present name: nothing to do
      {"/VOL/README", "1ST", "  Error : Invalid Prodos name '1ST'.\n"},
      {"/VOL/README", "READ ME", "  Error : Invalid Prodos name 'READ ME'.\n"},
      {"/VOL/README", "SIXTEEN.CHARS.XX", "  Error : Invalid Prodos name 'SIXTEEN.CHARS.XX'.\n"},
      {"/VOL/README", "other", "  Error : Invalid Prodos name 'other'. The name is already used.\n"},
      {"/VOL/README", "Dir", "  Error : Invalid Prodos name 'Dir'. The name is already used.\n"},
      {"/VOL/DIR/INNER", "sub", "  Error : Invalid Prodos name 'sub'. The name is already used.\n"},
      {"/VOL/NOPE", "1ST",  // the path is looked up first: a bad name is not reported
       "  Error : Can't get file from Image, File not found.\n  Error : Invalid Prodos File path '/VOL/NOPE'.\n"},
      {"/VOL/DIR", "X",
       "  Error : Can't get file from Image, File not found.\n  Error : Invalid Prodos File path '/VOL/DIR'.\n"},
      {"/BAD/README", "X",
       "  Error : Can't get file from Image, Wrong volume name.\n  Error : Invalid Prodos File path '/BAD/README'.\n"},
  };
  for (const refusal& c : cases) {
    temp_folder folder;
    sample_volume sample;
    change_run run = run_change(folder, sample.volume, {"RENAMEFILE", "disk.po", c.path, c.name});
    EXPECT_EQ(run.result.exit_code, c.messages.empty() ? 0 : 5);
    EXPECT_EQ(run.result.output, output_of("  - Rename file '" + c.path + "' as '" + c.name + "' :\n", c.messages))
        << c.path << " " << c.name;
    expect_unchanged(run);
  }
}

TEST(RenameFolder, NewNameInTheEntryAndInTheFolderHeader) {
  temp_folder folder;
  sample_volume sample;
  change_run run = run_change(folder, sample.volume, {"RENAMEFOLDER", "disk.po", "/VOL/DIR/", "Sources"});
  EXPECT_EQ(run.result.output, output_of("  - Rename folder '/VOL/DIR/' as 'Sources' :\n"));
  std::vector<uint8_t> expected = run.before;
  std::string stored = "SOURCES";
  const int flags = 0x8000 | 0x3F00;  // o u r c e s: positions 1 to 6
  expected[at(sample.dir)] = 0xD7;
  std::copy(stored.begin(), stored.end(), expected.begin() + static_cast<long>(at(sample.dir, 1)));
  put_u16(expected, at(sample.dir, 28), flags);
  size_t header = static_cast<size_t>(sample.dir_key) * 512;
  expected[header + 4] = 0xE7;
  std::copy(stored.begin(), stored.end(), expected.begin() + static_cast<long>(header + 5));
  put_u16(expected, header + 32, flags);
  EXPECT_EQ(run.after, expected);
  EXPECT_TRUE(run.volume.folders.count("/VOL/SOURCES/SUB"));
  EXPECT_EQ(run.volume.files.at("/VOL/SOURCES/INNER").data, pattern_bytes(700, 9));
  expect_consistent(run.volume);
  expect_check_volume_clean(folder);
}

TEST(RenameFolder, RefusalsChangeNothing) {
  struct refusal {
    std::string path, name, messages;
  } cases[] = {
      {"/VOL/DIR", "DIR", ""},
      {"/VOL/DIR", "9LIVES", "  Error : Invalid Prodos name '9LIVES'.\n"},
      {"/VOL/DIR", "readme", "  Error : Invalid Prodos name 'readme'. The name is already used.\n"},
      {"/VOL/NOPE", "X", "  Error : Invalid Prodos Folder path '/VOL/NOPE'.\n"},
      {"/VOL/README", "X", "  Error : Invalid Prodos Folder path '/VOL/README'.\n"},
      {"/VOL", "X", "  Error : Invalid Prodos Folder path '/VOL'.\n"},
  };
  for (const refusal& c : cases) {
    temp_folder folder;
    sample_volume sample;
    change_run run = run_change(folder, sample.volume, {"RENAMEFOLDER", "disk.po", c.path, c.name});
    EXPECT_EQ(run.result.output, output_of("  - Rename folder '" + c.path + "' as '" + c.name + "' :\n", c.messages))
        << c.path;
    expect_unchanged(run);
  }
}

TEST(RenameVolume, NameFlagsAndModificationDateChangeCreationStays) {
  temp_folder folder;
  sample_volume sample;
  std::time_t start = std::time(nullptr);
  change_run run = run_change(folder, sample.volume, {"RENAMEVOLUME", "disk.po", "NewDisk"});
  EXPECT_EQ(run.result.output, output_of("  - Rename volume 'VOL' as 'NewDisk' :\n"));
  std::vector<uint8_t> expected = run.before;
  size_t key = 2 * 512;
  expected[key + 4] = 0xF7;
  std::string stored = "NEWDISK";
  std::copy(stored.begin(), stored.end(), expected.begin() + static_cast<long>(key + 5));
  put_u16(expected, key + 26, 0x8000 | 0x3000 | 0x0700);  // e w . i s k
  // The modification date and time are now: accept the minute of the run or the next.
  std::tm local = test_support::local_calendar(start);
  int date = ((local.tm_year % 100) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday;
  EXPECT_EQ(get_u16(run.after, key + 22), date);
  int time = get_u16(run.after, key + 24);
  int minutes = (time >> 8) * 60 + (time & 0x3F);
  int expected_minutes = local.tm_hour * 60 + local.tm_min;
  EXPECT_TRUE(minutes == expected_minutes || minutes == expected_minutes + 1) << time;
  put_u16(expected, key + 22, get_u16(run.after, key + 22));
  put_u16(expected, key + 24, time);
  EXPECT_EQ(run.after, expected);
  EXPECT_EQ(get_u16(run.after, key + 28), test_creation_date);  // creation untouched
  EXPECT_EQ(run.volume.volume_name, "NEWDISK");
  EXPECT_EQ(run.volume.files.at("/NEWDISK/DIR/INNER").data, pattern_bytes(700, 9));
  expect_consistent(run.volume);
  expect_check_volume_clean(folder);
}

TEST(RenameVolume, RefusalsChangeNothing) {
  struct refusal {
    std::string name, messages;
  } cases[] = {
      {"VOL", ""},
      {"A.B C", "  Error : Invalid Prodos name 'A.B C'.\n"},
      {"ABCDEFGHIJKLMNOP", "  Error : Invalid Prodos name 'ABCDEFGHIJKLMNOP'.\n"},
  };
  for (const refusal& c : cases) {
    temp_folder folder;
    sample_volume sample;
    change_run run = run_change(folder, sample.volume, {"RENAMEVOLUME", "disk.po", c.name});
    EXPECT_EQ(run.result.output, output_of("  - Rename volume 'VOL' as '" + c.name + "' :\n", c.messages));
    expect_unchanged(run);
  }
}
