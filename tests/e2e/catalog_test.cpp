// CATALOG run end to end on volumes built by the tests.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

const std::string table_header =
    "Type   Aux      Size     Data     Res  Data   Res  Sparse Index  Struct  Access    Creation Date     "
    "Modification Date\n";

std::string catalog_of(const volume_builder& volume, std::vector<std::string> extra = {}) {
  temp_folder folder;
  volume.save(folder.file("disk.po"));
  std::vector<std::string> arguments = {"CATALOG", "disk.po"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  run_result result = run_prodisk(arguments, folder.path().string());
  EXPECT_EQ(result.exit_code, 0);
  return result.output;
}

}  // namespace

TEST(Catalog, EmptyVolume) {
  volume_builder volume(280, "EMPTY");
  std::string expected = banner() + "  - Catalog volume 'disk.po'\n" + "  Name" + std::string(16, ' ') + table_header +
                         "/EMPTY/\n" + std::string(12, ' ') +
                         "Block : 280     Free : 273     File : 0     Directory : 0\n";
  EXPECT_EQ(catalog_of(volume), expected);
  EXPECT_EQ(catalog_of(volume, {"-v"}),
            expected + "----------------------------------------------------------------------\n");
}

namespace {

// Seedling, sapling, tree, sparse and forked files, a deleted entry, lower-case
// names, a folder of two directory blocks and folders nested three deep.
volume_builder sample_volume() {
  volume_builder volume(1600, "SAMPLE");
  directory_handle& root = volume.root();
  file_options lower;
  lower.lowercase = 0xBC00;  // "Hello"
  lower.file_type = 0x04;
  volume.add_file(root, "HELLO", pattern_bytes(100), lower);
  volume.add_file(root, "BIG.BIN", pattern_bytes(2000), {.file_type = 0x06, .aux_type = 0x2000});
  volume.add_file(root, "TREE", pattern_bytes(140000), {.file_type = 0xFF});
  entry_place gone = volume.add_file(root, "GONE", pattern_bytes(10));
  volume.delete_entry(gone);
  std::vector<uint8_t> holes(5000, 0);
  holes[4999] = 1;
  volume.add_file(root, "HOLES", holes, {.file_type = 0x2C, .access = 0x01, .sparse = true});
  std::array<uint8_t, 18> finder{};
  finder[0] = 'T';
  volume.add_forked_file(root, "FORKED", pattern_bytes(300), pattern_bytes(700, 9), finder, {},
                         {.file_type = 0xB3, .aux_type = 0x1234});
  directory_handle dir = volume.add_folder(root, "DIR");
  for (int i = 1; i <= 14; ++i) volume.add_file(dir, "F" + std::to_string(i), pattern_bytes(static_cast<size_t>(i)));
  directory_handle sub = volume.add_folder(dir, "SUB");
  directory_handle deep = volume.add_folder(sub, "DEEP", 0xA000);
  volume.add_file(deep, "LAST.ONE", pattern_bytes(1), {.lowercase = 0xFFFF});
  volume.add_folder(root, "AEMPTY");
  return volume;
}

}  // namespace

TEST(Catalog, ListsEveryKindOfEntry) {
  std::string header = "  Name" + std::string(20, ' ') + table_header;
  std::string expected =
      banner() + "  - Catalog volume 'disk.po'\n" + header +
      "/SAMPLE/\n"
      "  BIG.BIN                 BIN   $2000     2000     2000       0     4    0      0     1     Sapl   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "  FORKED                  S16+  $1234     1000      300     700     1    2      0     1     Fork   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "  Hello                   TXT   $0000      100      100       0     1    0      0     0     Seed   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "  HOLES                   $2C   $0000     5000     5000       0     1    0      9     1     Sapl   R        14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "  TREE                    SYS   $0000   140000   140000       0   274    0      0     3     Tree   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "  /AEMPTY/\n"
      "  /DIR/\n"
      "    F1                    BIN   $0000        1        1       0     1    0      0     0     Seed   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "    F10                   BIN   $0000       10       10       0     1    0      0     0     Seed   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "    F11                   BIN   $0000       11       11       0     1    0      0     0     Seed   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "    F12                   BIN   $0000       12       12       0     1    0      0     0     Seed   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "    F13                   BIN   $0000       13       13       0     1    0      0     0     Seed   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "    F14                   BIN   $0000       14       14       0     1    0      0     0     Seed   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "    F2                    BIN   $0000        2        2       0     1    0      0     0     Seed   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "    F3                    BIN   $0000        3        3       0     1    0      0     0     Seed   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "    F4                    BIN   $0000        4        4       0     1    0      0     0     Seed   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "    F5                    BIN   $0000        5        5       0     1    0      0     0     Seed   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "    F6                    BIN   $0000        6        6       0     1    0      0     0     Seed   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "    F7                    BIN   $0000        7        7       0     1    0      0     0     Seed   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "    F8                    BIN   $0000        8        8       0     1    0      0     0     Seed   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "    F9                    BIN   $0000        9        9       0     1    0      0     0     Seed   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "    /SUB/\n"
      "      /DEEP/\n"
      "        last.one          BIN   $0000        1        1       0     1    0      0     0     Seed   RWBND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "                Block : 1600     Free : 1282     File : 20     Directory : 4\n";
  EXPECT_EQ(catalog_of(sample_volume()), expected);
}

namespace {

std::string dump(const std::string& prefix, const std::vector<std::string>& values) {
  // clang-format off
  static const char* const labels[] = {
      "File Path                  : ", "Name Length                : ", "File Name                  : ",
      "File Name Case             : ", "Lower Case                 : ", nullptr,
      "Storage Type               : ", "Storage Type Ascii         : ", "Storage Type Ascii Short   : ", nullptr,
      "File Type                  : ", "File Aux Type              : ", "File Type Ascii            : ", nullptr,
      "File Creation Date         : ", "File Creation Time         : ", "File Modification Date     : ",
      "File Modification Time     : ", "Version Created            : ", "Min Version                : ", nullptr,
      "Access                     : ", "Access Ascii               : ", nullptr,
      "Blocks Used                : ", "EOF Location               : ", "Data Block                 : ",
      "Data Size                  : ", "Resource Block             : ", "Resource Size              : ",
      "Sparse Block               : ", "Index Block                : ", nullptr,
      "Depth                      : ", "Struct Size                : ", "Entry Offset [this block]  : ",
      "Key Pointer Block [Data]   : ", "Header Pointer Block [Dir] : ", "Block Location [Entry]     : ",
      "Parent Directory           : "};
  // clang-format on
  std::string text;
  size_t next = 0;
  for (const char* label : labels) {
    if (label == nullptr) {
      text += "-----\n";
      continue;
    }
    text += prefix + label + values.at(next++) + "\n";
  }
  return text + "----------------------------------------------------------------------\n";
}

}  // namespace

TEST(Catalog, VerboseDumpFollowsTheListingOrder) {
  volume_builder volume(280, "VOL");
  volume.add_file(volume.root(), "READ.ME", pattern_bytes(600), {.file_type = 0x04, .lowercase = 0xFF80});
  directory_handle dir = volume.add_folder(volume.root(), "DIR");
  volume.add_file(dir, "A", pattern_bytes(1));

  const std::string created = "14-Mar-2024", created_at = "13:45";
  const std::string modified = "27-Nov-2025", modified_at = "21:58";
  std::string expected =
      banner() + "  - Catalog volume 'disk.po'\n" + "  Name" + std::string(16, ' ') + table_header +
      "/VOL/\n"
      "  read.me             TXT   $0000      600      600       0     2    0      0     1     Sapl   RWBND    "
      "14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "  /DIR/\n"
      "    A                 BIN   $0000        1        1       0     1    0      0     0     Seed   RWBND    "
      "14-Mar-2024 13:45   27-Nov-2025 21:58  \n"
      "            Block : 280     Free : 268     File : 2     Directory : 1\n"
      "----------------------------------------------------------------------\n" +
      dump("  ", {"/VOL/read.me",
                  "7",
                  "READ.ME",
                  "read.me",
                  "FF80",
                  "02",
                  "Sapling (2-256 data blocks)",
                  "Sapl",
                  "04",
                  "0000",
                  "TXT",
                  created,
                  created_at,
                  modified,
                  modified_at,
                  "128",
                  "255",
                  "E3",
                  "RWBND ",
                  "3",
                  "600",
                  "2",
                  "600",
                  "0",
                  "0",
                  "0",
                  "1",
                  "1",
                  "39",
                  "43",
                  "7  0007",
                  "2  0002",
                  "2  0002",
                  "/VOL"}) +
      dump("  ", {"/VOL/DIR",  "3",  "DIR",      "DIR",     "0000",    "0D",       "Subdirectory",
                  "Dir ",      "0F", "0000",     "DIR",     created,   created_at, modified,
                  modified_at, "0",  "0",        "E3",      "RWBND ",  "1",        "512",
                  "0",         "0",  "0",        "0",       "0",       "0",        "1",
                  "39",        "82", "10  000A", "2  0002", "2  0002", "/VOL"}) +
      dump("    ", {"/VOL/DIR/A", "1",  "A",        "A",        "0000",     "01",       "Seedling (1 data block)",
                    "Seed",       "06", "0000",     "BIN",      created,    created_at, modified,
                    modified_at,  "0",  "0",        "E3",       "RWBND ",   "1",        "1",
                    "1",          "1",  "0",        "0",        "0",        "0",        "2",
                    "39",         "43", "11  000B", "10  000A", "10  000A", "/VOL/DIR"});
  EXPECT_EQ(catalog_of(volume, {"-V"}), expected);
}

TEST(Catalog, ReadsTwoImgAndHdvContainers) {
  volume_builder volume(280, "VOL");
  volume.add_file(volume.root(), "A", pattern_bytes(10));
  temp_folder folder;
  volume.save_2mg(folder.file("disk.2MG"));
  volume.save(folder.file("disk.Hdv"));
  run_result two_img = run_prodisk({"CATALOG", "disk.2MG"}, folder.path().string());
  run_result hdv = run_prodisk({"CATALOG", "disk.Hdv"}, folder.path().string());
  EXPECT_EQ(two_img.exit_code, 0);
  EXPECT_NE(two_img.output.find("  A                   BIN   $0000       10"), std::string::npos) << two_img.output;
  EXPECT_EQ(hdv.output.substr(hdv.output.find('\n', banner().size()) + 1),
            two_img.output.substr(two_img.output.find('\n', banner().size()) + 1));
}

TEST(Catalog, VerboseDumpOfTheSampleVolumeHasOneRecordPerEntryInListingOrder) {
  volume_builder volume = sample_volume();
  std::string plain = catalog_of(volume);
  std::string verbose = catalog_of(volume, {"-V"});
  ASSERT_EQ(verbose.compare(0, plain.size(), plain), 0);
  std::vector<std::string> paths;
  const std::string label = "File Path                  : ";
  for (size_t at = verbose.find(label, plain.size()); at != std::string::npos; at = verbose.find(label, at + 1))
    paths.push_back(verbose.substr(at + label.size(), verbose.find('\n', at) - at - label.size()));
  std::vector<std::string> expected = {"/SAMPLE/BIG.BIN", "/SAMPLE/FORKED", "/SAMPLE/Hello", "/SAMPLE/HOLES",
                                       "/SAMPLE/TREE",    "/SAMPLE/AEMPTY", "/SAMPLE/DIR"};
  for (const char* name : {"F1", "F10", "F11", "F12", "F13", "F14", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"})
    expected.push_back(std::string("/SAMPLE/DIR/") + name);
  expected.insert(expected.end(), {"/SAMPLE/DIR/SUB", "/SAMPLE/DIR/SUB/DeEP", "/SAMPLE/DIR/SUB/DeEP/last.one"});
  EXPECT_EQ(paths, expected);
  // The file in the folder's second directory block sits at its first slot.
  EXPECT_NE(verbose.find("    Entry Offset [this block]  : 4\n"), std::string::npos);
  EXPECT_NE(verbose.find("        Parent Directory           : /SAMPLE/DIR/SUB/DeEP\n"), std::string::npos);
}

// One entry whose every column and every field of its dump holds a value of its
// own, so that two fields printed in each other's place show at once.
TEST(Catalog, EveryFieldOfAnEntryHasItsOwnValue) {
  volume_builder volume(280, "VOL");
  directory_handle outer = volume.add_folder(volume.root(), "OUTER");
  directory_handle inner = volume.add_folder(outer, "INNER");
  // Sixteen entries before it put it at slot 5 of the folder's second block.
  for (int i = 1; i <= 16; ++i) volume.add_file(inner, "P" + std::to_string(i), pattern_bytes(1));
  std::vector<uint8_t> data = pattern_bytes(4500, 5);  // 9 blocks, 4 of them holes
  std::fill(data.begin() + 512, data.begin() + 5 * 512, 0);
  entry_place place = volume.add_forked_file(inner, "MIXED.FORK", data, pattern_bytes(2600, 7), {}, {},
                                             {.file_type = 0xB3,
                                              .aux_type = 0x1234,
                                              .access = 0xC3,
                                              .lowercase = 0xBCE0,  // Mixed.Fork
                                              .sparse = true});
  ASSERT_EQ(place.block, inner.blocks.at(1));
  ASSERT_EQ(place.offset, 4 + 4 * 39);
  const uint8_t* entry = volume.block(place.block) + place.offset;
  int key_block = entry[17] | (entry[18] << 8);  // 26, beside the folder key block 8 and entry block 22
  auto both_ways = [](int value) {
    char text[32];
    std::snprintf(text, sizeof text, "%d  %04X", value, value);
    return std::string(text);
  };

  std::string listing = catalog_of(volume, {"-V"});
  EXPECT_NE(listing.find("\n      Mixed.Fork        S16+  $1234     7100     4500    2600     5    6      4     2     "
                         "Fork   RW ND    14-Mar-2024 13:45   27-Nov-2025 21:58  \n"),
            std::string::npos)
      << listing;
  std::string record = dump("      ", {"/VOL/OUTER/INNER/Mixed.Fork",
                                       "10",
                                       "MIXED.FORK",
                                       "Mixed.Fork",
                                       "BCE0",
                                       "05",
                                       "Extended",
                                       "Fork",
                                       "B3",
                                       "1234",
                                       "S16",
                                       "14-Mar-2024",
                                       "13:45",
                                       "27-Nov-2025",
                                       "21:58",
                                       "224",
                                       "188",
                                       "C3",
                                       "RW ND ",
                                       "14",
                                       "512",
                                       "5",
                                       "4500",
                                       "6",
                                       "2600",
                                       "4",
                                       "2",
                                       "3",
                                       "39",
                                       "160",
                                       both_ways(key_block),
                                       both_ways(inner.blocks[0]),
                                       both_ways(place.block),
                                       "/VOL/OUTER/INNER"});
  EXPECT_NE(listing.find("---\n" + record), std::string::npos) << listing;
}
