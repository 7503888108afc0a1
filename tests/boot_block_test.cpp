// The boot block's checked-in bytes are those of its source: when ca65 and
// ld65 are at hand, the source is assembled and the bytes compared.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "modify/boot_block.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

bool tool_available(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

// Holds on POSIX hosts, where cc65 runs.
TEST(BootBlock, BytesAreThoseOfTheAssembledSource) {
#ifdef _WIN32
  GTEST_SKIP() << "the cc65 tools run on the POSIX host";
#endif
  if (!tool_available("ca65") || !tool_available("ld65")) GTEST_SKIP() << "ca65 and ld65 (cc65) are not installed";
  temp_folder folder;
  const std::string source = std::string(PRODISK_SOURCE_DIR) + "/src/modify/boot_block";
  const std::string object = folder.file("boot_block.o");
  const std::string binary = folder.file("boot_block.bin");
  ASSERT_EQ(std::system(("ca65 -o '" + object + "' '" + source + ".s'").c_str()), 0);
  ASSERT_EQ(std::system(("ld65 -C '" + source + ".cfg' -o '" + binary + "' '" + object + "'").c_str()), 0);
  std::vector<uint8_t> assembled = read_file(binary);
  ASSERT_EQ(assembled.size(), boot_block.size());
  EXPECT_TRUE(std::equal(assembled.begin(), assembled.end(), boot_block.begin()))
      << "boot_block.cpp is out of date: run src/modify/assemble_boot_block.sh";
}

TEST(BootBlock, DiskIIRomReadsTheTwoHalvesOfBlockZero) {
  // Sector 2 (the second half of block 0) comes in when the ROM reads
  // sectors 0 to 2; the last byte, which the loader does not move, is spare.
  EXPECT_EQ(boot_block[0], 3);
  EXPECT_EQ(boot_block[511], 0);
}
