// SETFILEINFO end to end: each field on a file, a locked file, a folder (its
// entry and its header), the volume header and the files a wildcard matches;
// the refusals change no byte of the image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/volume_change_support.h"

using namespace test_support;

namespace {

// Within a 39-byte file entry, and within a directory's key block.
constexpr size_t entry_type = 16;
constexpr size_t entry_creation = 24;
constexpr size_t entry_lowercase = 28;
constexpr size_t entry_access = 30;
constexpr size_t entry_aux = 31;
constexpr size_t entry_modification = 33;
constexpr size_t header_creation = 28;
constexpr size_t header_access = 34;
constexpr size_t volume_modification = 22;
constexpr size_t volume_lowercase = 26;
constexpr size_t subdirectory_lowercase = 32;

uint16_t date_word(int year, int month, int day) { return static_cast<uint16_t>((year % 100) << 9 | month << 5 | day); }
uint16_t time_word(int hour, int minute) { return static_cast<uint16_t>(hour << 8 | minute); }

struct sample_volume {
  volume_builder volume{280, "VOL"};
  entry_place readme;
  entry_place locked;
  entry_place src;
  int src_key = 0;
  entry_place a_s;
  entry_place b_s;
  entry_place c_txt;

  sample_volume() {
    readme = volume.add_file(volume.root(), "README", pattern_bytes(300), {.file_type = 0x04, .aux_type = 0x1234});
    locked = volume.add_file(volume.root(), "LOCKED", pattern_bytes(20, 5), {.access = 0x21});
    directory_handle folder = volume.add_folder(volume.root(), "SRC");
    src = {folder.entry_block, folder.entry_offset};
    src_key = folder.blocks[0];
    a_s = volume.add_file(folder, "A.S", pattern_bytes(10, 1), {.file_type = 0x04});
    b_s = volume.add_file(folder, "B.S", pattern_bytes(11, 2), {.file_type = 0x04});
    c_txt = volume.add_file(folder, "C.TXT", pattern_bytes(12, 3), {.file_type = 0x04});
  }
};

size_t at(const entry_place& place, size_t field) {
  return static_cast<size_t>(place.block) * 512 + place.offset + field;
}
size_t in_block(int block, size_t field) { return static_cast<size_t>(block) * 512 + field; }

uint32_t moment(uint16_t date, uint16_t time) { return static_cast<uint32_t>(time) << 16 | date; }

// One field given as typed, and the bytes of README's entry it sets: one, two,
// or four (a date word, then its time word).
struct file_field_case {
  const char* fields;
  size_t field;  // within the entry
  uint32_t value;
  int width;
};

const file_field_case file_field_cases[] = {
    {"Type(BIN)", entry_type, 0x06, 1},
    {"type(sys)", entry_type, 0xFF, 1},
    {"Type($2C)", entry_type, 0x2C, 1},
    {"Type(0xB3)", entry_type, 0xB3, 1},
    {"Type(06)", entry_type, 0x06, 1},
    {"Type(os)", entry_type, 0xF9, 1},
    {"AuxType(0803)", entry_aux, 0x0803, 2},
    {"AuxType($2000)", entry_aux, 0x2000, 2},
    {"AuxType(1)", entry_aux, 0x0001, 2},
    {"Access(C3)", entry_access, 0xC3, 1},
    {"Access(locked)", entry_access, 0x21, 1},
    {"ACCESS(Locked)", entry_access, 0x21, 1},
    {"Created(2024-03-12T10:30)", entry_creation, moment(date_word(2024, 3, 12), time_word(10, 30)), 4},
    {"Modified(1999-12-31 23:59)", entry_modification, moment(date_word(1999, 12, 31), time_word(23, 59)), 4},
    // The year 2000 is stored as 100.
    {"Modified(2000-02-29)", entry_modification, moment(100 << 9 | 2 << 5 | 29, 0), 4},
    {"ProDOSName(ReadMe)", entry_lowercase, 0xBA00, 2},
};

void put_value(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

TEST(SetFileInfo, EachFieldChangesItsBytesOfTheEntryAndNothingElse) {
  for (const file_field_case& test : file_field_cases) {
    SCOPED_TRACE(test.fields);
    temp_folder folder;
    sample_volume sample;
    change_run run = run_change(folder, sample.volume, {"SETFILEINFO", "disk.po", "/VOL/README", test.fields});
    EXPECT_EQ(run.result.exit_code, 0);
    EXPECT_EQ(run.result.output,
              output_of("  - Set info of '/VOL/README' :\n",
                        test.field == entry_lowercase ? "      o /VOL/ReadMe\n" : "      o /VOL/README\n"));
    std::vector<uint8_t> expected = run.before;
    put_value(expected, at(sample.readme, test.field), test.value, test.width);
    EXPECT_EQ(run.after, expected);
    EXPECT_EQ(run.volume.files.at("/VOL/README").data, pattern_bytes(300));
    expect_consistent(run.volume);
  }
}

TEST(SetFileInfo, SeveralFieldsAtOnceAsTheReaderSeesThem) {
  temp_folder folder;
  sample_volume sample;
  change_run run = run_change(folder, sample.volume,
                              {"SETFILEINFO", "disk.po", "/vol/readme", "Type(BIN), AuxType(0803),Access(locked)"});
  EXPECT_EQ(run.result.exit_code, 0);
  const file_snapshot& file = run.volume.files.at("/VOL/README");
  EXPECT_EQ(file.file_type, 0x06);
  EXPECT_EQ(file.aux_type, 0x0803);
  EXPECT_EQ(file.access, 0x21);
  expect_consistent(run.volume);
  expect_check_volume_clean(folder);
}

TEST(SetFileInfo, ALockedFileTakesNewInfoAndUnlocks) {
  temp_folder folder;
  sample_volume sample;
  change_run run = run_change(folder, sample.volume, {"SETFILEINFO", "disk.po", "/VOL/LOCKED", "Type(TXT)"});
  EXPECT_EQ(run.result.exit_code, 0);
  EXPECT_EQ(run.volume.files.at("/VOL/LOCKED").file_type, 0x04);
  EXPECT_EQ(run.volume.files.at("/VOL/LOCKED").access, 0x21);

  run = run_change(folder, sample.volume, {"SETFILEINFO", "disk.po", "/VOL/LOCKED", "Access(unlocked)"});
  EXPECT_EQ(run.result.exit_code, 0);
  std::vector<uint8_t> expected = run.before;
  expected[at(sample.locked, entry_access)] = 0xE3;
  EXPECT_EQ(run.after, expected);
}

TEST(SetFileInfo, AFolderChangesInItsEntryAndInItsHeader) {
  temp_folder folder;
  sample_volume sample;
  change_run run = run_change(folder, sample.volume,
                              {"SETFILEINFO", "disk.po", "/VOL/SRC",
                               "Access(locked),Created(2026-01-02T03:04),ProDOSName(Src)"});
  EXPECT_EQ(run.result.exit_code, 0);
  EXPECT_EQ(run.result.output, output_of("  - Set info of '/VOL/SRC' :\n", "      + /VOL/Src\n"));
  std::vector<uint8_t> expected = run.before;
  expected[at(sample.src, entry_access)] = 0x21;
  put_u16(expected, at(sample.src, entry_creation), date_word(2026, 1, 2));
  put_u16(expected, at(sample.src, entry_creation + 2), time_word(3, 4));
  put_u16(expected, at(sample.src, entry_lowercase), 0xB000);
  expected[in_block(sample.src_key, header_access)] = 0x01;  // was C3: the lock keeps its other bits
  put_u16(expected, in_block(sample.src_key, header_creation), date_word(2026, 1, 2));
  put_u16(expected, in_block(sample.src_key, header_creation + 2), time_word(3, 4));
  put_u16(expected, in_block(sample.src_key, subdirectory_lowercase), 0xB000);
  EXPECT_EQ(run.after, expected);
  expect_consistent(run.volume);
  expect_check_volume_clean(folder);
}

TEST(SetFileInfo, TheVolumeChangesInItsHeader) {
  temp_folder folder;
  sample_volume sample;
  change_run run = run_change(folder, sample.volume,
                              {"SETFILEINFO", "disk.po", "/VOL",
                               "Access(01),Modified(2030-06-15T12:00),ProDOSName(Vol)"});
  EXPECT_EQ(run.result.exit_code, 0);
  std::vector<uint8_t> expected = run.before;
  expected[in_block(2, header_access)] = 0x01;
  put_u16(expected, in_block(2, volume_modification), date_word(2030, 6, 15));
  put_u16(expected, in_block(2, volume_modification + 2), time_word(12, 0));
  put_u16(expected, in_block(2, volume_lowercase), 0xB000);
  EXPECT_EQ(run.after, expected);
  expect_consistent(run.volume);
}

TEST(SetFileInfo, AWildcardChangesTheFilesOfTheFolderItMatches) {
  temp_folder folder;
  sample_volume sample;
  change_run run = run_change(folder, sample.volume, {"SETFILEINFO", "disk.po", "/VOL/SRC/*.S", "Type(SRC)"});
  EXPECT_EQ(run.result.exit_code, 0);
  EXPECT_EQ(run.result.output,
            output_of("  - Set info of '/VOL/SRC/*.S' :\n", "      o /VOL/SRC/A.S\n      o /VOL/SRC/B.S\n"));
  std::vector<uint8_t> expected = run.before;
  expected[at(sample.a_s, entry_type)] = 0xB0;
  expected[at(sample.b_s, entry_type)] = 0xB0;
  EXPECT_EQ(run.after, expected);
  EXPECT_EQ(run.volume.files.at("/VOL/SRC/C.TXT").file_type, 0x04);
}

// What is refused, with its message and exit code; the image keeps every byte.
struct refusal_case {
  const char* path;
  const char* fields;
  const char* messages;
  int exit_code;
};

const refusal_case refusal_cases[] = {
    {"/VOL/README", "Colour(red)", "  Error : Invalid field 'Colour(red)'.\n", 2},
    {"/VOL/README", "Type(XYZ)", "  Error : Invalid field 'Type(XYZ)'.\n", 2},
    {"/VOL/README", "Type(123)", "  Error : Invalid field 'Type(123)'.\n", 2},
    {"/VOL/README", "AuxType(12345)", "  Error : Invalid field 'AuxType(12345)'.\n", 2},
    {"/VOL/README", "Access(C)", "  Error : Invalid field 'Access(C)'.\n", 2},
    {"/VOL/README", "Access(open)", "  Error : Invalid field 'Access(open)'.\n", 2},
    {"/VOL/README", "Created(2023-02-29)", "  Error : Invalid field 'Created(2023-02-29)'.\n", 2},
    {"/VOL/README", "Created(2024-03-12T24:00)", "  Error : Invalid field 'Created(2024-03-12T24:00)'.\n", 2},
    {"/VOL/README", "Created(2070-01-01)", "  Error : Invalid field 'Created(2070-01-01)'.\n", 2},
    {"/VOL/README", "Type(BIN),Access(zz)", "  Error : Invalid field 'Access(zz)'.\n", 2},
    {"/VOL/README", ",", "  Error : No field to set in ','.\n", 2},
    {"/VOL/README", "ProDOSName(Other)",
     "  Error : 'Other' is not the name 'README' in other letter case; RENAMEFILE gives a new name.\n", 5},
    {"/VOL/SRC", "Type(BIN)", "  Error : A folder has no file type or auxiliary type to set.\n", 5},
    {"/VOL", "AuxType(0001)", "  Error : A volume has no file type or auxiliary type to set.\n", 5},
    {"/VOL/NOTHING", "Type(BIN)", "  Error : Invalid Prodos path '/VOL/NOTHING'.\n", 5},
    {"/VOL/SRC/*.Z", "Type(BIN)", "  Error : No file matches '/VOL/SRC/*.Z'.\n", 5},
    {"/VOL/NONE/*.S", "Type(BIN)", "  Error : Invalid Prodos Folder path '/VOL/NONE'.\n", 5},
    // One file of the set refuses: none changes.
    {"/VOL/SRC/*.S", "ProDOSName(a.s)",
     "  Error : 'a.s' is not the name 'B.S' in other letter case; RENAMEFILE gives a new name.\n", 5},
};

TEST(SetFileInfo, RefusalsChangeNothing) {
  for (const refusal_case& test : refusal_cases) {
    SCOPED_TRACE(std::string(test.path) + " " + test.fields);
    temp_folder folder;
    sample_volume sample;
    change_run run = run_change(folder, sample.volume, {"SETFILEINFO", "disk.po", test.path, test.fields});
    EXPECT_EQ(run.result.exit_code, test.exit_code);
    EXPECT_EQ(run.result.output, output_of("  - Set info of '" + std::string(test.path) + "' :\n", test.messages));
    EXPECT_EQ(run.after, run.before);
  }
}
