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
  std::string expected = banner() + "  - Catalog volume 'disk.po'\n" + "  Name" + std::string(16, ' ') +
                         table_header + "/EMPTY/\n" + std::string(12, ' ') +
                         "Block : 280     Free : 273     File : 0     Directory : 0\n";
  EXPECT_EQ(catalog_of(volume), expected);
  EXPECT_EQ(catalog_of(volume, {"-v"}),
            expected + "----------------------------------------------------------------------\n");
}
