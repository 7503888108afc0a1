// CLEARHIGHBIT, SETHIGHBIT, INDENTFILE and OUTDENTFILE run end to end on host
// files in a temporary folder, with and without wildcards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/host_path.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

using bytes = std::vector<uint8_t>;

struct byte_row {
  bytes file;
  bytes cleared;  // as written by CLEARHIGHBIT
  bytes set;      // as written by SETHIGHBIT
};

// The host's line end as CLEARHIGHBIT writes it, `count` times.
bytes host_line_ends(size_t count) {
  bytes line_ends;
  for (size_t i = 0; i < count; ++i) line_ends.insert(line_ends.end(), host_line_end.begin(), host_line_end.end());
  return line_ends;
}

// A CR LF pair, in either half with bit 7 set, is one line end; a CR or an LF
// alone is one too.
const byte_row byte_rows[] = {
    {{0x8D}, host_line_ends(1), {0x8D}},
    {{0x0D, 0x0A}, host_line_ends(1), {0x8D}},
    {{0x0A}, host_line_ends(1), {0x8D}},
    {{0x0D}, host_line_ends(1), {0x8D}},
    {{0x8D, 0x8A}, host_line_ends(1), {0x8D, 0x8A}},
    {{0x0A, 0x0D}, host_line_ends(2), {0x8D, 0x8D}},
    {{0x0D, 0x0D, 0x0A}, host_line_ends(2), {0x8D, 0x8D}},
    {{0x09}, {0x09}, {0xA0}},
    {{0x20}, {0x20}, {0x20}},
    {{0xA0}, {0x20}, {0xA0}},
    {{0xC1}, {0x41}, {0xC1}},
    {{0x41}, {0x41}, {0xC1}},
    {{}, {}, {}},
};

// "rows/r00", "rows/r01", ...: two digits, so that name order is row order.
std::string row_name(size_t row) { return std::string("rows/r") + (row < 10 ? "0" : "") + std::to_string(row); }

// One file per row, named r00, r01, ... in a folder "rows"; the run treats them
// all through one wildcard, in name order.
void check_byte_rows(const std::string& command, const std::string& progress, bytes byte_row::*expected) {
  temp_folder folder;
  std::filesystem::create_directory(folder.path() / "rows");
  std::string output = banner();
  for (size_t row = 0; row < std::size(byte_rows); ++row) {
    std::string name = row_name(row);
    write_file(folder.path() / name, byte_rows[row].file);
    output += "  - " + progress + " for file '" + name + "'\n";
  }
  run_result result = run_prodisk({command, "rows/*"}, folder.path().string());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, output);
  for (size_t row = 0; row < std::size(byte_rows); ++row)
    EXPECT_EQ(read_file(folder.path() / row_name(row)), byte_rows[row].*expected) << command << " row " << row;
}

// Host text as prodisk writes it to the disk: every line feed a host line end.
std::string on_disk(const std::string& text) {
  std::string disk;
  for (char c : text) {
    if (c == '\n')
      disk += host_line_end;
    else
      disk += c;
  }
  return disk;
}

const std::string demo_source =
    "* Demo\r\n"
    "START LDA #$00 ;clear\r\n"
    " STA $C000\r\n"
    "\r\n"
    "LOOP INX\r\n"
    " RTS ;done\r\n"
    "MSG ASC \"HI THERE\" ;text";

const std::string demo_indented =
    "* Demo\n"
    "START       LDA   #$00        ;clear\n"
    "            STA   $C000\n"
    "\n"
    "LOOP        INX\n"
    "            RTS               ;done\n"
    "MSG         ASC   \"HI THERE\"  ;text\n";

const std::string demo_outdented =
    "* Demo\n"
    "START\tLDA\t#$00\t;clear\n"
    "\tSTA\t$C000\n"
    "\n"
    "LOOP\tINX\n"
    "\tRTS\t\t;done\n"
    "MSG\tASC\t\"HI THERE\"\t;text\n";

}  // namespace

TEST(HighBit, ClearFollowsTheByteTable) { check_byte_rows("CLEARHIGHBIT", "Clear High bit", &byte_row::cleared); }

TEST(HighBit, SetFollowsTheByteTable) { check_byte_rows("SETHIGHBIT", "Set High bit", &byte_row::set); }

TEST(HighBit, SetThenClearGivesTheTextBackWithHostLineEnds) {
  temp_folder folder;
  write_text(folder.file("NOTES.TXT"), "LDA #$C1\nLOOP\tRTS\n");
  EXPECT_EQ(run_prodisk({"SETHIGHBIT", "NOTES.TXT"}, folder.path().string()).exit_code, 0);
  EXPECT_EQ(read_file(folder.file("NOTES.TXT")), (bytes{0xCC, 0xC4, 0xC1, 0x20, 0xA3, 0xA4, 0xC3, 0xB1, 0x8D, 0xCC,
                                                        0xCF, 0xCF, 0xD0, 0xA0, 0xD2, 0xD4, 0xD3, 0x8D}));
  run_result result = run_prodisk({"clearhighbit", "NOTES.TXT", "-v"}, folder.path().string());
  EXPECT_EQ(result.output, banner() + "  - Clear High bit for file 'NOTES.TXT'\n");
  EXPECT_EQ(read_text(folder.file("NOTES.TXT")), on_disk("LDA #$C1\nLOOP RTS\n"));
}

// A second run finds host text and changes nothing: before, each CR of a CR LF
// pair made a line end of its own and every run doubled the line breaks.
TEST(HighBit, ClearTwiceChangesNothingTheSecondTime) {
  temp_folder folder;
  write_file(folder.file("A.S"), {0xAA, 0x8D, 0xA0, 0xCC, 0xC4, 0xC1, 0x8D, 0x8D});
  EXPECT_EQ(run_prodisk({"CLEARHIGHBIT", "A.S"}, folder.path().string()).exit_code, 0);
  std::string once = read_text(folder.file("A.S"));
  EXPECT_EQ(once, on_disk("*\n LDA\n\n"));
  EXPECT_EQ(run_prodisk({"CLEARHIGHBIT", "A.S"}, folder.path().string()).exit_code, 0);
  EXPECT_EQ(read_text(folder.file("A.S")), once);
}

TEST(TextCommands, FilesThatCannotBeReadOrWrittenAreLeftAsTheyWere) {
  temp_folder folder;
  write_file(folder.file("LOCKED"), {0xC1, 0x8D});
  std::filesystem::permissions(folder.file("LOCKED"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::others_read);
  const std::pair<const char*, const char*> commands[] = {{"CLEARHIGHBIT", "Clear High bit for file"},
                                                          {"SETHIGHBIT", "Set High bit for file"},
                                                          {"INDENTFILE", "Indent file"},
                                                          {"OUTDENTFILE", "Outdent file"}};
  for (const auto& [command, progress] : commands) {
    run_result missing = run_prodisk({command, "MISSING?.S"}, folder.path().string());
    EXPECT_EQ(missing.exit_code, 5);
    EXPECT_EQ(missing.output,
              banner() + "  - " + progress + " 'MISSING?.S'\n" + "  Error : Impossible to open file 'MISSING?.S'.\n");
    run_result locked = run_prodisk({command, "LOCKED"}, folder.path().string());
    EXPECT_EQ(locked.exit_code, 5);
    EXPECT_EQ(locked.output,
              banner() + "  - " + progress + " 'LOCKED'\n" + "  Error : Impossible to update file 'LOCKED'.\n");
    EXPECT_EQ(read_file(folder.file("LOCKED")), (bytes{0xC1, 0x8D})) << command;
  }
}

TEST(IndentFile, WildcardReachesEveryDepthInNameOrder) {
  temp_folder folder;
  for (const char* sub : {"src", "src/lib", "src/lib/deep"}) std::filesystem::create_directory(folder.path() / sub);
  for (const char* file : {"top.s", "src/Main.S", "src/lib/io.s", "src/lib/deep/x.s", "src/keep.txt"})
    write_text(folder.path() / file, demo_source);
  run_result result = run_prodisk({"INDENTFILE", "*.s"}, folder.path().string());
  EXPECT_EQ(result.exit_code, 0);
  // The walk joins what it finds with the host's separator.
  auto found = [](std::string path) {
    for (char& c : path)
      if (c == '/') c = host_separator;
    return path;
  };
  EXPECT_EQ(result.output, banner() + "  - Indent file '" + found("src/lib/deep/x.s") + "'\n" + "  - Indent file '" +
                               found("src/lib/io.s") + "'\n" + "  - Indent file '" + found("src/Main.S") + "'\n" +
                               "  - Indent file 'top.s'\n");
  for (const char* file : {"top.s", "src/Main.S", "src/lib/io.s", "src/lib/deep/x.s"})
    EXPECT_EQ(read_text(folder.path() / file), on_disk(demo_indented)) << file;
  EXPECT_EQ(read_text(folder.path() / "src/keep.txt"), demo_source);
}

TEST(OutdentFile, AbsolutePatternAndTabSeparatedFields) {
  temp_folder folder;
  std::filesystem::create_directory(folder.path() / "src");
  write_text(folder.file("src/demo.s"), demo_source);
  write_text(folder.file("other.s"), demo_source);
  std::string pattern = folder.file("src") + "/**.S";
  run_result result = run_prodisk({"OUTDENTFILE", pattern});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, banner() + "  - Outdent file '" + folder.file("src/demo.s") + "'\n");
  EXPECT_EQ(read_text(folder.file("src/demo.s")), on_disk(demo_outdented));
  EXPECT_EQ(read_text(folder.file("other.s")), demo_source);

  // Indenting the outdented file gives the indented lines again: the final line
  // break ends the last line and brings no empty line after it.
  EXPECT_EQ(run_prodisk({"INDENTFILE", folder.file("src/demo.s")}).exit_code, 0);
  EXPECT_EQ(read_text(folder.file("src/demo.s")), on_disk(demo_indented));
}

TEST(IndentFile, BadQuoteLeavesTheFileAsItWasAndTheOthersGoOn) {
  temp_folder folder;
  const std::string bad = " LDA #1\r\n LDA #'A\r\n LDA #\"B\r\n";
  write_text(folder.file("a.s"), bad);
  write_text(folder.file("b.s"), "LABEL");
  for (const auto& [command, progress] : {std::pair{"INDENTFILE", "Indent"}, {"OUTDENTFILE", "Outdent"}}) {
    run_result result = run_prodisk({command, "*"}, folder.path().string());
    EXPECT_EQ(result.exit_code, 5);
    EXPECT_EQ(result.output, banner() + "  - " + progress + " file 'a.s'\n" +
                                 "  Error processing line 2 ( LDA #'A) : Wrong line format\n" + "  - " + progress +
                                 " file 'b.s'\n");
    EXPECT_EQ(read_text(folder.file("a.s")), bad);
  }
  // A file of one line without a line break gains one, and keeps just that one
  // however many runs follow.
  EXPECT_EQ(read_text(folder.file("b.s")), on_disk("LABEL\n"));
}

// An empty file has no line to lay out: both commands leave it empty.
TEST(TextCommands, AnEmptySourceFileStaysEmpty) {
  for (const auto& [command, progress] : {std::pair{"INDENTFILE", "Indent"}, {"OUTDENTFILE", "Outdent"}}) {
    SCOPED_TRACE(command);
    temp_folder folder;
    write_text(folder.file("empty.s"), "");
    run_result result = run_prodisk({command, "empty.s"}, folder.path().string());
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, banner() + "  - " + progress + " file 'empty.s'\n");
    EXPECT_EQ(std::filesystem::file_size(folder.file("empty.s")), 0u);
  }
}

TEST(IndentFile, TextAfterTheOperandSurvives) {
  temp_folder folder;
  write_text(folder.file("a.s"), "L1 LDA #1 load \"it now\r\n\tSTA\t$C000\tstore it\r\n");
  run_prodisk({"OUTDENTFILE", "a.s"}, folder.path().string());
  EXPECT_EQ(read_text(folder.file("a.s")), on_disk("L1\tLDA\t#1\tload \"it now\n\tSTA\t$C000\tstore it\n"));
  run_prodisk({"INDENTFILE", "a.s"}, folder.path().string());
  EXPECT_EQ(read_text(folder.file("a.s")),
            on_disk("L1" + std::string(10, ' ') + "LDA   #1" + std::string(10, ' ') + "load \"it now\n" +
                    std::string(12, ' ') + "STA   $C000" + std::string(7, ' ') + "store it\n"));
}

TEST(TextCommands, WildcardMatchingNothingPrintsOnlyTheBanner) {
  temp_folder folder;
  write_text(folder.file("a.txt"), "x");
  for (const char* command : {"CLEARHIGHBIT", "SETHIGHBIT", "INDENTFILE", "OUTDENTFILE"}) {
    run_result result = run_prodisk({command, "*.S"}, folder.path().string());
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, banner());
    EXPECT_EQ(run_prodisk({command, "missing/*"}, folder.path().string()).output, banner());
  }
  EXPECT_EQ(read_text(folder.file("a.txt")), "x");
}
