// Images cut short: a copy of a disk that stops before its last blocks. A
// block read past the end gives zeros, and no file is extracted from such
// zeros without an error; the volume check and the listing say when the
// volume header counts more blocks than the image holds, or none.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

// Joins two bytes stored low byte first, the order ProDOS uses on disk: 0x40 then 0x06 gives
// 0x0640, or 1600.
int u16_at(const uint8_t* at) { return at[0] | (at[1] << 8); }

// FIRST lies wholly before the cut, SUB/SECOND (a sapling) across it,
// SUB/THIRD after it.
struct cut_volume {
  std::vector<uint8_t> bytes;  // the image as cut
  int cut_block = 0;
  int second_blocks_missing = 0;  // its blocks at or past the cut, index block included
  std::vector<uint8_t> first = pattern_bytes(400, 3);
};

// Builds the volume whole, reads from its own index block where SECOND's data landed, and cuts
// there. The cut thus follows the builder's allocation instead of assuming block numbers.
cut_volume make_cut_volume() {
  cut_volume made;
  volume_builder volume(280, "CUT");
  volume.add_file(volume.root(), "FIRST", made.first);
  directory_handle sub = volume.add_folder(volume.root(), "SUB");
  entry_place second = volume.add_file(sub, "SECOND", pattern_bytes(3000, 9));
  volume.add_file(sub, "THIRD", pattern_bytes(300, 5));
  // In a ProDOS directory entry the key pointer stands at offset 17; for a sapling it names the
  // index block, not a data block.
  int index = u16_at(volume.block(second.block) + second.offset + 17);
  std::vector<int> data;
  // 3000 bytes fill five blocks of 512 and 440 bytes of a sixth, hence six positions. An index
  // block keeps the low bytes of its pointers in its first 256 bytes and the high bytes in the
  // second 256; the shift binds tighter than the OR.
  for (int position = 0; position < 6; ++position)
    data.push_back(volume.block(index)[position] | volume.block(index)[256 + position] << 8);
  made.cut_block = data[2];  // two data blocks stay
  for (int block : data) made.second_blocks_missing += block >= made.cut_block ? 1 : 0;
  // A lost index block reads as zeros, and a zero pointer is a hole rather than a missing block.
  // The index block alone is then counted, so the sum above is replaced, not increased.
  if (index >= made.cut_block) made.second_blocks_missing = 1;  // then every position is a hole
  made.bytes = volume.bytes();
  // Block numbers start at 0, so this keeps blocks 0 to cut_block - 1 and makes cut_block the
  // first one past the end.
  made.bytes.resize(static_cast<size_t>(made.cut_block) * 512);
  return made;
}

}  // namespace

TEST(TruncatedImage, FilesPastTheEndAreExtractedWithAnError) {
  temp_folder folder;
  cut_volume cut = make_cut_volume();
  ASSERT_GT(cut.second_blocks_missing, 0);
  write_file(folder.path() / "cut.po", cut.bytes);
  std::string where = folder.path().string();
  const std::string second_error = "  Error : File '/CUT/SUB/SECOND' lies partly beyond the end of the image : " +
                                   std::to_string(cut.second_blocks_missing) + " block(s) read as zeros.\n";
  const std::string third_error =
      "  Error : File '/CUT/SUB/THIRD' lies partly beyond the end of the image : 1 block(s) read as zeros.\n";

  // The extraction goes on after a damaged file: THIRD is still tried after SECOND fails, and the
  // totals count FIRST as the one file extracted.
  run_result volume = run_prodisk({"EXTRACTVOLUME", "cut.po", "out"}, where);
  EXPECT_EQ(volume.exit_code, 5);
  EXPECT_EQ(volume.output, banner() +
                               "  - Extract volume 'CUT' :\n"
                               "      o Extract File   : /CUT/FIRST\n"
                               "      + Extract Folder : /CUT/SUB\n"
                               "      o Extract File   : /CUT/SUB/SECOND\n" +
                               second_error + "      o Extract File   : /CUT/SUB/THIRD\n" + third_error +
                               "    => File(s) : 1,  Folder(s) : 1,  Error(s) : 2\n");
  // The host name carries the type and auxiliary type in hex after '#': 06, then 0000.
  EXPECT_EQ(read_file(folder.path() / "out" / "CUT" / "FIRST#060000"), cut.first);

  run_result folder_run = run_prodisk({"EXTRACTFOLDER", "cut.po", "/CUT/SUB", "out2"}, where);
  EXPECT_EQ(folder_run.exit_code, 5);
  EXPECT_NE(folder_run.output.find(second_error + "      o Extract File   : /CUT/SUB/THIRD\n" + third_error +
                                   "    => File(s) : 0,  Folder(s) : 1,  Error(s) : 2\n"),
            std::string::npos)
      << folder_run.output;

  struct file_case {
    const char* path;
    int exit_code;
    std::string error;
  };
  const file_case files[] = {
      {"/CUT/FIRST", 0, ""}, {"/CUT/SUB/SECOND", 5, second_error}, {"/CUT/SUB/THIRD", 5, third_error}};
  for (const file_case& c : files) {
    run_result file = run_prodisk({"EXTRACTFILE", "cut.po", c.path, "one"}, where);
    EXPECT_EQ(file.exit_code, c.exit_code) << c.path;
    // Comparing the whole output also proves that FIRST gets no error line, since its expected
    // error is empty.
    EXPECT_EQ(file.output, banner() + "  - Extract file '" + c.path + "'\n" + c.error);
  }
  EXPECT_EQ(read_file(folder.path() / "cut.po"), cut.bytes);
}

TEST(TruncatedImage, CheckAndListingSayWhenTheHeaderCountsOtherBlocks) {
  struct size_case {
    const char* what;
    int file_blocks;
    int header_blocks;
    const char* message;  // none for a header that counts the blocks the file holds
    const char* code;
  };
  // The direction of the mismatch decides: 1600 counted against 1402 held is an error, 280 against
  // 300 is not, and a count of 0 has a code of its own.
  const size_case cases[] = {
      {"truncated", 1402, 1600,
       "The volume header counts 1600 blocks but the image holds only 1402 : the image is truncated", "TRUNCATED"},
      {"no block count", 280, 0, "The volume header counts 0 blocks : its block count is missing", "NO_BLOCK_COUNT"},
      {"whole", 280, 280, nullptr, nullptr},
      {"header counts fewer", 300, 280, nullptr, nullptr},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_folder folder;
    volume_builder volume(c.file_blocks, "SIZES");
    volume.add_file(volume.root(), "ONE", pattern_bytes(700, 2));
    // The volume header keeps its block count at bytes 41 and 42 of block 2, low byte first: 1600
    // is 0x0640, so 0x40 then 0x06.
    volume.block(2)[41] = static_cast<uint8_t>(c.header_blocks);
    volume.block(2)[42] = static_cast<uint8_t>(c.header_blocks >> 8);
    volume.save(folder.file("disk.po"));
    std::string where = folder.path().string();
    const std::string line = c.message ? std::string("    => ") + c.message + "\n" : "";

    run_result check = run_prodisk({"CHECKVOLUME", "disk.po"}, where);
    EXPECT_EQ(check.exit_code, c.message ? 5 : 0);
    EXPECT_EQ(check.output, banner() + "  - Check volume 'disk.po'\n" + line);

    run_result catalog = run_prodisk({"CATALOG", "disk.po"}, where);
    EXPECT_EQ(catalog.exit_code, 0);
    std::string footer = "Directory : 0\n";
    // Stops here if the footer is absent: npos + 14 would wrap to 13, and substr would compare the
    // wrong text.
    ASSERT_NE(catalog.output.find(footer), std::string::npos) << catalog.output;
    EXPECT_EQ(catalog.output.substr(catalog.output.find(footer) + footer.size()), line);

    run_result json_check = run_prodisk({"CHECKVOLUME", "disk.po", "--json"}, where);
    EXPECT_EQ(json_check.exit_code, c.message ? 5 : 0);
    nlohmann::json document = nlohmann::json::parse(json_check.output);
    const nlohmann::json& findings = document["inconsistencies"];
    if (c.message == nullptr) {
      EXPECT_TRUE(findings.empty()) << findings;
      // Both codes must be present with 0; a missing key would read as null, which does not equal
      // 0.
      EXPECT_EQ(document["summary"]["counts"]["TRUNCATED"], 0);
      EXPECT_EQ(document["summary"]["counts"]["NO_BLOCK_COUNT"], 0);
      // The checks below need a finding and a code, and c.code is null here.
      continue;
    }
    ASSERT_EQ(findings.size(), 1u) << findings;
    EXPECT_EQ(findings[0]["code"], c.code);
    EXPECT_EQ(findings[0]["message"], c.message);
    EXPECT_EQ(findings[0]["blocks"], nlohmann::json::array());
    EXPECT_EQ(document["summary"]["counts"][c.code], 1);
    EXPECT_EQ(document["summary"]["inconsistencies"], 1);
  }
}
