// AppleSingle files arrive unpacked: cc65's output as a BIN file at its load
// address, forks, ProDOS information and dates from the header, the ".as"
// dropped from the name; a suffix or a sidecar line keeps the file as it is,
// and a damaged header adds nothing. Also the version bytes that a sidecar
// gives for a name without lower-case letters.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "e2e/add_test_support.h"
#include "host/host_entries.h"
#include "support/apple_single_builder.h"
#include "support/bytes.h"
#include "support/host_path.h"
#include "support/volume_reader.h"

using namespace test_support;
using add_tests::AddTest;

namespace {

class AddAppleSingleTest : public AddTest {
 protected:
  void SetUp() override {
    AddTest::SetUp();
    volume_builder(280, "VOL").save(image_path());
  }

  static std::vector<uint8_t> cc65_hello() {
    return read_file(std::filesystem::path(PRODISK_SOURCE_DIR) / "tests/fixtures/cc65/hello.as");
  }
};

// Seconds from 2000-01-01 00:00 UTC of 2024-03-14 17:45:30 UTC (13:45 in the
// tests' summer time) and 2025-11-28 02:58 UTC (21:58 the day before, winter
// time): the builder's two test dates.
constexpr int32_t creation_seconds = 763753530;
constexpr int32_t modification_seconds = 817613880;

}  // namespace

TEST_F(AddAppleSingleTest, Cc65ProgramLandsAsBinAtItsLoadAddress) {
  std::vector<uint8_t> program = cc65_hello();
  for (const char* name : {"HELLO", "hello.as", "Hello.AS"}) {
    SCOPED_TRACE(name);
    volume_builder(280, "VOL").save(image_path());
    std::string host = host_file(name, program);
    run_result result = add_file("/VOL", host);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, add_file_heading(host));
    volume_snapshot volume = read_volume(image_path());
    EXPECT_TRUE(volume.problems.empty());
    ASSERT_EQ(volume.files.size(), 1u);
    ASSERT_EQ(volume.files.count("/VOL/HELLO"), 1u);
    const file_snapshot& file = volume.files.at("/VOL/HELLO");
    EXPECT_EQ(file.file_type, 0x06);
    EXPECT_EQ(file.aux_type, 0x0803);
    EXPECT_EQ(file.access, 0xC3);
    EXPECT_FALSE(file.has_resource);
    // The 457 bytes of the program that follow the 58-byte header.
    EXPECT_EQ(file.data, std::vector<uint8_t>(program.begin() + 58, program.end()));
    std::filesystem::remove(host);
  }
}

TEST_F(AddAppleSingleTest, ForksInformationAndDatesComeFromTheHeader) {
  std::vector<uint8_t> data = pattern_bytes(1300, 5);
  std::vector<uint8_t> resource = pattern_bytes(700, 9);
  std::string host = host_file("Tool.as", apple_single_bytes({
                                              {3, {'T', 'o', 'o', 'l'}},
                                              {8, file_dates_entry(creation_seconds, modification_seconds)},
                                              {11, prodos_info_entry(0x0021, 0x00B3, 0x0000DB07)},
                                              {2, resource},
                                              {1, data},
                                          }));
  run_result result = add_file("/VOL", host);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, add_file_heading(host));
  auto image = reload();
  file_descriptive_entry* entry = find_file_by_path(*image, "/VOL/TOOL").value_or(nullptr);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->file_name_case(), "Tool");
  EXPECT_EQ(entry->storage_type, 5);
  EXPECT_EQ(entry->file_type, 0xB3);
  EXPECT_EQ(entry->file_aux_type, 0xDB07);
  EXPECT_EQ(entry->access, 0x21);
  const uint8_t* raw = raw_entry_bytes(*image, *entry);
  EXPECT_EQ(read_u16(raw, 24), test_creation_date);
  EXPECT_EQ(read_u16(raw, 26), test_creation_time);
  EXPECT_EQ(read_u16(raw, 33), test_modification_date);
  EXPECT_EQ(read_u16(raw, 35), test_modification_time);
  volume_snapshot volume = read_volume(image_path());
  const file_snapshot& file = volume.files.at("/VOL/TOOL");
  EXPECT_EQ(file.data, data);
  EXPECT_EQ(file.resource, resource);
  expect_clean_check();
}

// Without entries 11 and 8 the file gets the defaults and the host file's times.
TEST_F(AddAppleSingleTest, AHeaderWithTheDataForkAloneGetsTheDefaults) {
  std::string host = host_file("PLAIN", apple_single_bytes({{1, {1, 2, 3}}}, 0x00010000));
  std::time_t when = local_time(2023, 7, 9, 14, 37, 45);
  ASSERT_TRUE(host_set_file_times(host, when, when));
  EXPECT_EQ(add_file("/VOL", host).exit_code, 0);
  auto image = reload();
  file_descriptive_entry* entry = find_file_by_path(*image, "/VOL/PLAIN").value_or(nullptr);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->file_type, 0x00);
  EXPECT_EQ(entry->access, 0xE3);
  EXPECT_EQ(entry->eof_location, 3);
  EXPECT_EQ(read_u16(raw_entry_bytes(*image, *entry), 33), 0x2EE9);  // 09-Jul-2023, the host file's
}

// A suffix or a sidecar line: the user keeps the AppleSingle file whole.
TEST_F(AddAppleSingleTest, ASuffixOrASidecarLineKeepsTheFileAsItIs) {
  std::vector<uint8_t> program = cc65_hello();
  std::string suffixed = host_file("HELLO#060803", program);
  std::string listed = host_file("kept/hello.as", program);
  write_text(scratch.path() / "kept" / "_FileInformation.txt", "HELLO.AS=Type(E0),AuxType(0001),Access(E3)\n");
  EXPECT_EQ(add_file("/VOL", suffixed).exit_code, 0);
  EXPECT_EQ(add_file("/VOL", listed).exit_code, 0);
  volume_snapshot volume = read_volume(image_path());
  ASSERT_EQ(volume.files.count("/VOL/HELLO"), 1u);
  EXPECT_EQ(volume.files.at("/VOL/HELLO").data, program);
  EXPECT_EQ(volume.files.at("/VOL/HELLO").aux_type, 0x0803);
  ASSERT_EQ(volume.files.count("/VOL/HELLO.AS"), 1u);
  EXPECT_EQ(volume.files.at("/VOL/HELLO.AS").data, program);
  EXPECT_EQ(volume.files.at("/VOL/HELLO.AS").file_type, 0xE0);
}

TEST_F(AddAppleSingleTest, ADamagedHeaderAddsNothing) {
  std::vector<uint8_t> before = read_file(image_path());
  std::string host = host_file("broken.as", apple_single_bytes({{1, {1, 2, 3}, std::nullopt, 400}}));
  run_result result = add_file("/VOL/NEW", host);
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(result.output, add_file_heading(host) + "  Error : Damaged AppleSingle file '" + host + "'.\n");
  EXPECT_EQ(read_file(image_path()), before);

  host_file("tree/GOOD", {1});
  host_file("tree/twice.as", apple_single_bytes({{1, {1}}, {1, {2}}}));
  std::string tree = scratch.file("tree");
  result = run({"ADDFOLDER", image_path(), "/VOL", tree});
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(result.output, banner() + "  - Add folder '" + tree + "' :\n" +
                               "      o Add File   : /VOL/GOOD\n"
                               "      o Add File   : /VOL/twice.as\n"
                               "  Error : Damaged AppleSingle file '" +
                               tree + host_separator +
                               "twice.as'.\n"
                               "    => File(s) : 1,  Folder(s) : 0,  Error(s) : 1\n");
}

// A version 1 file keeps a ProDOS file's dates, access and types in its File
// Info entry, the dates as ProDOS words.
TEST_F(AddAppleSingleTest, Version1FileInfoGivesTypesAccessAndDates) {
  std::vector<uint8_t> data = pattern_bytes(900, 4);
  std::string host = host_file("Prog.as", apple_single_v1_bytes({
                                              {3, {'P', 'r', 'o', 'g'}},
                                              {7, prodos_file_info_entry(test_creation_date, test_creation_time,
                                                                         test_modification_date, test_modification_time,
                                                                         0x0021, 0x00FC, 0x00000801)},
                                              {1, data},
                                          }));
  run_result result = add_file("/VOL", host);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, add_file_heading(host));
  auto image = reload();
  file_descriptive_entry* entry = find_file_by_path(*image, "/VOL/PROG").value_or(nullptr);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->file_type, 0xFC);
  EXPECT_EQ(entry->file_aux_type, 0x0801);
  EXPECT_EQ(entry->access, 0x21);
  const uint8_t* raw = raw_entry_bytes(*image, *entry);
  EXPECT_EQ(read_u16(raw, 24), test_creation_date);
  EXPECT_EQ(read_u16(raw, 26), test_creation_time);
  EXPECT_EQ(read_u16(raw, 33), test_modification_date);
  EXPECT_EQ(read_u16(raw, 35), test_modification_time);
  EXPECT_EQ(read_volume(image_path()).files.at("/VOL/PROG").data, data);
}

// What ProDOS cannot hold, entries that overlap the header or each other, and a
// file that is mostly no entry at all: refused as damaged, nothing added.
TEST_F(AddAppleSingleTest, WhatProdosCannotHoldOrWhatOverlapsAddsNothing) {
  struct refusal {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const std::vector<uint8_t> data = pattern_bytes(40, 2);
  std::vector<uint8_t> mostly_zeros = apple_single_bytes({});
  mostly_zeros.resize(8 + 5000, 0);  // a magic, a version and 5,000 zero bytes
  const refusal cases[] = {
      {"file type over $FF", apple_single_bytes({{11, prodos_info_entry(0xC3, 0x0106, 0x0803)}, {1, data}})},
      {"aux type over $FFFF", apple_single_bytes({{11, prodos_info_entry(0xC3, 0x06, 0x00010803)}, {1, data}})},
      {"access over $FF", apple_single_bytes({{11, prodos_info_entry(0x01C3, 0x06, 0x0803)}, {1, data}})},
      {"version 1 file type over $FF",
       apple_single_v1_bytes({{7, prodos_file_info_entry(0, 0, 0, 0, 0xC3, 0x0104, 0)}, {1, data}})},
      {"data fork covering the header", apple_single_bytes({{1, data, 0, 78}})},
      {"two entries sharing bytes", apple_single_bytes({{2, data}, {1, data, 60, 40}})},
      {"magic, version and 5,000 zeros", mostly_zeros},
  };
  std::vector<uint8_t> before = read_file(image_path());
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.what);
    std::string host = host_file("prog.as", c.bytes);
    run_result result = add_file("/VOL", host);
    EXPECT_EQ(result.exit_code, 5);
    EXPECT_EQ(result.output, add_file_heading(host) + "  Error : Damaged AppleSingle file '" + host + "'.\n");
    EXPECT_EQ(read_file(image_path()), before);
  }
}

// prog.as with a resource fork inside and prog.as_ResourceFork.bin beside it:
// the fork inside wins; the companion serves a file that holds none.
TEST_F(AddAppleSingleTest, TheResourceForkInsideWinsOverTheCompanion) {
  std::vector<uint8_t> inside = pattern_bytes(300, 6);
  std::vector<uint8_t> beside = pattern_bytes(200, 8);
  std::string with_fork = host_file("prog.as", apple_single_bytes({{2, inside}, {1, {1, 2}}}));
  host_file("prog.as_ResourceFork.bin", beside);
  std::string without_fork = host_file("other.as", apple_single_bytes({{1, {3, 4}}}));
  host_file("other.as_ResourceFork.bin", beside);
  EXPECT_EQ(add_file("/VOL", with_fork).exit_code, 0);
  EXPECT_EQ(add_file("/VOL", without_fork).exit_code, 0);
  volume_snapshot volume = read_volume(image_path());
  EXPECT_TRUE(volume.problems.empty());
  ASSERT_EQ(volume.files.count("/VOL/PROG"), 1u);
  EXPECT_EQ(volume.files.at("/VOL/PROG").resource, inside);
  ASSERT_EQ(volume.files.count("/VOL/OTHER"), 1u);
  EXPECT_EQ(volume.files.at("/VOL/OTHER").resource, beside);
}

// REPLACEFILE and ADDFOLDER unpack too; REPLACEFILE replaces the file of the
// unpacked name.
TEST_F(AddAppleSingleTest, ReplaceFileAndAddFolderUnpack) {
  std::vector<uint8_t> program = cc65_hello();
  std::string first = host_file("tree/Sub/hello.as", program);
  run_result added = run({"ADDFOLDER", image_path(), "/VOL", scratch.file("tree")});
  EXPECT_EQ(added.exit_code, 0);
  std::vector<uint8_t> changed = program;
  changed.back() ^= 0xFF;
  std::string second = host_file("hello.as", changed);
  run_result replaced = run({"REPLACEFILE", image_path(), "/VOL/Sub", second});
  EXPECT_EQ(replaced.exit_code, 0);
  EXPECT_EQ(replaced.output, banner() + "  - Replacing file '" + second + "' :\n");
  volume_snapshot volume = read_volume(image_path());
  EXPECT_TRUE(volume.problems.empty());
  ASSERT_EQ(volume.files.size(), 1u);
  EXPECT_EQ(volume.files.at("/VOL/SUB/HELLO").data, std::vector<uint8_t>(changed.begin() + 58, changed.end()));
  (void)first;
}

// A ProDOS 8 file's version bytes come back from the sidecar when its name
// has no lower-case letter; a name with lower-case letters keeps its case.
TEST_F(AddAppleSingleTest, VersionBytesForNamesWithoutLowerCase) {
  write_text(scratch.path() / "_FileInformation.txt",
             "BASIC.SYSTEM=Type(FF),AuxType(2000),VersionCreate(05),MinVersion(03),Access(C3)\n"
             "Mixed=Type(04),AuxType(0000),VersionCreate(05),MinVersion(03),Access(C3)\n"
             "NOVERSION=Type(04),AuxType(0000),Access(C3)\n");
  for (const char* name : {"BASIC.SYSTEM", "Mixed", "NOVERSION", "NOLINE"}) {
    std::string host = host_file(name, {1});
    ASSERT_EQ(add_file("/VOL", host).exit_code, 0) << name;
  }
  auto image = reload();
  auto version_word = [&](const char* path) {
    file_descriptive_entry* entry = find_file_by_path(*image, path).value_or(nullptr);
    return entry == nullptr ? -1 : read_u16(raw_entry_bytes(*image, *entry), 28);
  };
  EXPECT_EQ(version_word("/VOL/BASIC.SYSTEM"), 0x0305);
  EXPECT_EQ(version_word("/VOL/MIXED"), 0xBC00);  // "Mixed": lower case at 1 to 4
  EXPECT_EQ(version_word("/VOL/NOVERSION"), 0x8000);
  EXPECT_EQ(version_word("/VOL/NOLINE"), 0x8000);
}
