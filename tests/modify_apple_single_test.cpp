// The AppleSingle header parser: the entries a ProDOS file keeps, and every
// kind of damage that must add nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/apple_single.h"
#include "support/apple_single_builder.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

std::vector<uint8_t> bytes_of(std::span<const uint8_t> view) { return {view.begin(), view.end()}; }

const std::vector<uint8_t> data = {1, 2, 3, 4, 5};
const std::vector<uint8_t> resource = {9, 8, 7};

// A header with no entries followed by zeros.
std::vector<uint8_t> mostly_hole(size_t zeros) {
  std::vector<uint8_t> file = apple_single_bytes({});
  file.resize(8 + zeros, 0);
  return file;
}

std::vector<uint8_t> with_hole(std::vector<uint8_t> file, size_t zeros) {
  file.resize(file.size() + zeros, 0);
  return file;
}

}  // namespace

TEST(AppleSingle, RecognisesMagicAndVersions) {
  std::vector<uint8_t> v2 = apple_single_bytes({{1, data}});
  std::vector<uint8_t> v1 = apple_single_bytes({{1, data}}, 0x00010000);
  std::vector<uint8_t> v3 = apple_single_bytes({{1, data}}, 0x00030000);
  std::vector<uint8_t> double_magic = v2;
  double_magic[3] = 0x07;  // AppleDouble: a header without the data fork
  EXPECT_TRUE(is_apple_single(v2));
  EXPECT_TRUE(is_apple_single(v1));
  EXPECT_FALSE(is_apple_single(v3));
  EXPECT_FALSE(is_apple_single(double_magic));
  EXPECT_FALSE(is_apple_single(std::vector<uint8_t>{0x00, 0x05, 0x16}));
  EXPECT_FALSE(is_apple_single(std::vector<uint8_t>{}));
}

TEST(AppleSingle, TakesForksProdosInfoAndDates) {
  std::vector<uint8_t> file = apple_single_bytes({
      {3, {'N', 'A', 'M', 'E'}},  // real name: skipped
      {11, prodos_info_entry(0x00C3, 0x00B3, 0x00002345)},
      {8, file_dates_entry(86400 * 366 + 3600, -86400)},
      {2, resource},
      {1, data},
  });
  std::optional<apple_single_file> parsed = parse_apple_single(file);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(bytes_of(parsed->data_fork), data);
  ASSERT_TRUE(parsed->resource_fork);
  EXPECT_EQ(bytes_of(*parsed->resource_fork), resource);
  ASSERT_TRUE(parsed->prodos);
  EXPECT_EQ(parsed->prodos->access, 0xC3);
  EXPECT_EQ(parsed->prodos->file_type, 0xB3);
  EXPECT_EQ(parsed->prodos->aux_type, 0x2345);
  EXPECT_FALSE(parsed->prodos_words);
  EXPECT_EQ(parsed->creation_seconds, 86400 * 366 + 3600);
  EXPECT_EQ(parsed->modification_seconds, -86400);
}

TEST(AppleSingle, AbsentEntriesAndUnknownDatesGiveNothing) {
  std::optional<apple_single_file> parsed =
      parse_apple_single(apple_single_bytes({{8, file_dates_entry(static_cast<int32_t>(0x80000000), 1000)}}));
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->data_fork.empty());
  EXPECT_FALSE(parsed->resource_fork);
  EXPECT_FALSE(parsed->prodos);
  EXPECT_FALSE(parsed->creation_seconds);
  EXPECT_EQ(parsed->modification_seconds, 1000);
  // An empty resource fork is still a resource fork.
  parsed = parse_apple_single(apple_single_bytes({{2, {}}}));
  ASSERT_TRUE(parsed);
  ASSERT_TRUE(parsed->resource_fork);
  EXPECT_TRUE(parsed->resource_fork->empty());
}

TEST(AppleSingle, EntryEndingAtTheLastByteIsWhole) {
  std::vector<uint8_t> file = apple_single_bytes({{1, data}});
  std::optional<apple_single_file> parsed = parse_apple_single(file);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->data_fork.data() + parsed->data_fork.size(), file.data() + file.size());
}

TEST(AppleSingle, DamagedHeadersGiveNothing) {
  struct damage_case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<uint8_t> no_descriptors = apple_single_bytes({{1, data}});
  no_descriptors.resize(30);  // the count says one descriptor, four bytes of it remain
  std::vector<uint8_t> no_count = apple_single_bytes({});
  no_count.resize(25);
  std::vector<uint8_t> huge_fork(largest_apple_single_fork + 1, 0);
  std::vector<uint8_t> largest_fork(largest_apple_single_fork, 0);
  const damage_case cases[] = {
      {"data fork one byte past the end", apple_single_bytes({{1, data, std::nullopt, 6}})},
      {"offset past the end", apple_single_bytes({{1, data, 4000, 1}})},
      {"offset and length wrap around 32 bits", apple_single_bytes({{1, data, 0x30, 0xFFFFFFF0}})},
      {"length near 4 GB", apple_single_bytes({{2, data, std::nullopt, 0xFFFFFFFF}})},
      // Entries we skip are checked all the same.
      {"comment whose offset and length wrap around 32 bits", apple_single_bytes({{4, data, 0x30, 0xFFFFFFF0}})},
      {"descriptor table leaves the file", no_descriptors},
      {"entry count leaves the file", no_count},
      {"resource fork over 16 MB", apple_single_bytes({{2, huge_fork}})},
      {"data fork over 16 MB", apple_single_bytes({{1, huge_fork}})},
      {"data fork twice", apple_single_bytes({{1, data}, {1, data}})},
      {"comment twice", apple_single_bytes({{4, data}, {1, data}, {4, data}})},
      {"ProDOS info too short", apple_single_bytes({{11, {0, 0xC3, 0, 6}}})},
      {"file dates too short", apple_single_bytes({{8, {0, 0, 0, 1}}})},
      {"not AppleSingle", std::vector<uint8_t>(64, 0)},
      // What ProDOS cannot hold.
      {"file type over $FF", apple_single_bytes({{11, prodos_info_entry(0xC3, 0x0100, 0)}, {1, data}})},
      {"aux type over $FFFF", apple_single_bytes({{11, prodos_info_entry(0xC3, 0x06, 0x10000)}, {1, data}})},
      {"access over $FF", apple_single_bytes({{11, prodos_info_entry(0x01C3, 0x06, 0)}, {1, data}})},
      {"version 1 file type over $FF",
       apple_single_v1_bytes({{7, prodos_file_info_entry(0, 0, 0, 0, 0xC3, 0x0106, 0)}, {1, data}})},
      {"version 1 aux type over $FFFF",
       apple_single_v1_bytes({{7, prodos_file_info_entry(0, 0, 0, 0, 0xC3, 0x06, 0x00FF0803)}, {1, data}})},
      {"version 1 access over $FF",
       apple_single_v1_bytes({{7, prodos_file_info_entry(0, 0, 0, 0, 0x80C3, 0x06, 0)}, {1, data}})},
      {"version 1 File Info too short", apple_single_v1_bytes({{7, std::vector<uint8_t>(15, 0)}, {1, data}})},
      // What overlaps, and what is mostly no entry at all.
      {"data fork covering the header", apple_single_bytes({{1, data, 0, 43}})},
      {"data fork over the descriptors", apple_single_bytes({{11, prodos_info_entry(0xC3, 6, 0)}, {1, data, 40, 10}})},
      {"two entries sharing bytes", apple_single_bytes({{2, resource}, {1, data, 52, 5}})},
      {"an entry inside another", apple_single_bytes({{1, pattern_bytes(64, 1)}, {3, data, 60, 4}})},
      {"magic, version and 5,000 zeros", mostly_hole(5000)},
      {"a fork and a hole longer than all the rest", with_hole(apple_single_bytes({{1, pattern_bytes(600, 3)}}), 700)},
  };
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(parse_apple_single(c.file));
  }
  // The limits themselves: a 16 MB fork, an entry that ends at the last byte,
  // entries that touch, empty entries anywhere, holes as long as the rest or
  // within the slack.
  EXPECT_TRUE(parse_apple_single(apple_single_bytes({{1, largest_fork}})));
  EXPECT_TRUE(parse_apple_single(apple_single_bytes({{1, data, std::nullopt, 5}})));
  EXPECT_TRUE(parse_apple_single(apple_single_bytes({{2, resource}, {1, data}})));
  EXPECT_TRUE(parse_apple_single(apple_single_bytes({{4, {}, 0, 0}, {1, data}})));
  EXPECT_TRUE(parse_apple_single(with_hole(apple_single_bytes({{1, pattern_bytes(600, 3)}}), 638)));
  EXPECT_TRUE(parse_apple_single(mostly_hole(512)));
}

TEST(AppleSingle, Version1ProdosFileInfo) {
  struct v1_case {
    const char* what;
    std::vector<uint8_t> file;
    bool has_info;
    uint8_t access, file_type;
    uint16_t aux_type;
  };
  std::vector<uint8_t> info = prodos_file_info_entry(0x306E, 0x0D2D, 0x337B, 0x153A, 0x0021, 0x00FC, 0x0801);
  const v1_case cases[] = {
      {"ProDOS home", apple_single_v1_bytes({{7, info}, {1, data}}), true, 0x21, 0xFC, 0x0801},
      {"ProDOS home padded with zeros",
       apple_single_bytes({{7, info}, {1, data}}, 0x00010000, std::string("ProDOS") + std::string(10, '\0')), true,
       0x21, 0xFC, 0x0801},
      {"entry 11 wins over entry 7",
       apple_single_v1_bytes({{7, info}, {11, prodos_info_entry(0xC3, 0x06, 0x2000)}, {1, data}}), true, 0xC3, 0x06,
       0x2000},
      // Another home file system lays entry 7 out its own way.
      {"Macintosh home", apple_single_bytes({{7, info}, {1, data}}, 0x00010000, "Macintosh"), false, 0, 0, 0},
      {"version 2 has no entry 7", apple_single_bytes({{7, info}, {1, data}}), false, 0, 0, 0},
  };
  for (const v1_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<apple_single_file> parsed = parse_apple_single(c.file);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(bytes_of(parsed->data_fork), data);
    ASSERT_EQ(parsed->prodos.has_value(), c.has_info);
    ASSERT_EQ(parsed->prodos_words.has_value(), c.has_info);
    if (!c.has_info) continue;
    EXPECT_EQ(parsed->prodos->access, c.access);
    EXPECT_EQ(parsed->prodos->file_type, c.file_type);
    EXPECT_EQ(parsed->prodos->aux_type, c.aux_type);
    EXPECT_EQ(parsed->prodos_words->creation_date, 0x306E);
    EXPECT_EQ(parsed->prodos_words->creation_time, 0x0D2D);
    EXPECT_EQ(parsed->prodos_words->modification_date, 0x337B);
    EXPECT_EQ(parsed->prodos_words->modification_time, 0x153A);
  }
}

// The file cl65 wrote (tests/fixtures/cc65/README.md says how).
TEST(AppleSingle, Cc65Output) {
  std::vector<uint8_t> file = read_file(std::filesystem::path(PRODISK_SOURCE_DIR) / "tests/fixtures/cc65/hello.as");
  ASSERT_EQ(file.size(), 515u);
  std::optional<apple_single_file> parsed = parse_apple_single(file);
  ASSERT_TRUE(parsed);
  ASSERT_TRUE(parsed->prodos);
  EXPECT_EQ(parsed->prodos->file_type, 0x06);
  EXPECT_EQ(parsed->prodos->aux_type, 0x0803u);
  EXPECT_EQ(parsed->prodos->access, 0xC3);
  EXPECT_EQ(bytes_of(parsed->data_fork), std::vector<uint8_t>(file.begin() + 58, file.end()));
  EXPECT_FALSE(parsed->resource_fork);
  EXPECT_FALSE(parsed->creation_seconds);
}
