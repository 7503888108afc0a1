// Images written by real Apple II software and other disk tools, read from the
// shared sample folder when it is present.
#include <gtest/gtest.h>

#include "support/test_support.h"

using namespace test_support;

namespace {

struct fixture_case {
  const char* file;
  const char* counts;       // end of the catalog's footer (see README.md of the samples)
  const char* sample_line;  // one line of the listing, exactly
};

// The footer's block and free counts worked out from the image file itself: its
// blocks follow a 64-byte header in a .2mg file, and the volume bitmap (whose
// first block the volume directory header names at byte 39 of block 2) has a
// set bit for every free block, the first block in the high bit.
std::string blocks_and_free_counted(const std::filesystem::path& image) {
  std::vector<uint8_t> bytes = read_file(image);
  size_t header = image.extension() == ".2mg" ? 64 : 0;
  int blocks = static_cast<int>((bytes.size() - header) / 512);
  auto at = [&](size_t offset) { return offset < bytes.size() ? bytes[offset] : uint8_t{0}; };
  size_t bitmap = header + static_cast<size_t>(at(header + 2 * 512 + 39) | (at(header + 2 * 512 + 40) << 8)) * 512;
  int free = 0;
  for (int block = 0; block < blocks; ++block)
    if (at(bitmap + static_cast<size_t>(block / 8)) & (0x80 >> (block % 8))) ++free;
  return "Block : " + std::to_string(blocks) + "     Free : " + std::to_string(free) + "     ";
}

const fixture_case fixture_cases[] = {
    {"prodos243.po", "File : 17     Directory : 0\n",
     "  PRODOS              SYS   $0000    17128    17128       0    33    0      1     1     Sapl   RWBND    "
     "30-Dec-2023 02:43   30-Dec-2023 02:43  \n"},
    {"cp2-simple-sparse.po", "File : 18     Directory : 3\n",
     "    L131073           BIN   $2000   131073   131073       0   257    0      0     3     Tree   RWBND    "
     "02-Jun-2022 18:57   02-Jun-2022 18:57  \n"},
    {"cp2-forked.2mg", "File : 2     Directory : 0\n",
     "  Helvetica           FON+  $0001   112602        0  112602     1  220      0     1     Fork   RWBND    "
     "22-Feb-1992 19:45   22-Feb-1992 19:46  \n"},
};

}  // namespace

TEST(SharedFixtures, CatalogOfImagesMadeByOtherSoftware) {
  for (const auto& c : fixture_cases) {
    std::filesystem::path image = shared_fixture(c.file);
    if (image.empty()) GTEST_SKIP() << "shared sample images are not present";
    run_result result = run_prodisk({"CATALOG", image.string()});
    EXPECT_EQ(result.exit_code, 0) << c.file;
    std::string footer = std::string(12, ' ') + blocks_and_free_counted(image) + c.counts;
    EXPECT_NE(result.output.find(footer), std::string::npos) << footer << result.output;
    EXPECT_NE(result.output.find(c.sample_line), std::string::npos) << result.output;
    run_result verbose = run_prodisk({"CATALOG", image.string(), "-V"});
    EXPECT_EQ(verbose.exit_code, 0) << c.file;
  }
}

TEST(SharedFixtures, NestedFoldersAndMultiBlockDirectories) {
  std::filesystem::path image = shared_fixture("p8src.2mg");
  if (image.empty()) GTEST_SKIP() << "shared sample images are not present";
  run_result result = run_prodisk({"CATALOG", image.string()});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.output.find(blocks_and_free_counted(image) + "File : 36     Directory : 2\n"), std::string::npos)
      << result.output;

  std::filesystem::path dirtest = shared_fixture("cp2-dirtest.po");
  run_result nested = run_prodisk({"CATALOG", dirtest.string()});
  EXPECT_NE(nested.output.find(blocks_and_free_counted(dirtest) + "File : 44     Directory : "), std::string::npos)
      << nested.output;
}
