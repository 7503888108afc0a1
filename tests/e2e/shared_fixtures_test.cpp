// Images written by real Apple II software and other disk tools, read from the
// shared sample folder when it is present.
#include <gtest/gtest.h>

#include "support/test_support.h"

using namespace test_support;

namespace {

struct fixture_case {
  const char* file;
  const char* footer;        // the counts line of the catalog
  const char* sample_line;   // one line of the listing, exactly
};

const fixture_case fixture_cases[] = {
    {"prodos243.po", "            Block : 280     Free : 26     File : 17     Directory : 0\n",
     "  PRODOS              SYS   $0000    17128    17128       0    33    0      1     1     Sapl   RWBND    "
     "30-Dec-2023 02:43   30-Dec-2023 02:43  \n"},
    {"cp2-simple-sparse.po", "            Block : 1600     Free : 954     File : 18     Directory : 3\n",
     "    L131073           BIN   $2000   131073   131073       0   257    0      0     3     Tree   RWBND    "
     "02-Jun-2022 18:57   02-Jun-2022 18:57  \n"},
    {"cp2-forked.2mg", "            Block : 280     Free : 47     File : 2     Directory : 0\n",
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
    EXPECT_NE(result.output.find(c.footer), std::string::npos) << result.output;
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
  EXPECT_NE(result.output.find("File : 36     Directory : 2\n"), std::string::npos) << result.output;

  std::filesystem::path dirtest = shared_fixture("cp2-dirtest.po");
  run_result nested = run_prodisk({"CATALOG", dirtest.string()});
  EXPECT_NE(nested.output.find("File : 44"), std::string::npos) << nested.output;
}
