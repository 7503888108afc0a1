// The DiskCopy 4.2 checksum, worked out by hand from its description (from 0,
// each big-endian 16-bit word added, then the 32 bits rotated right by one;
// the tags without their first 12 bytes): prodisk's and the tests' own, which
// judge every DiskCopy image the commands write, must both give these sums.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "disk/disk_copy_header.h"
#include "support/disk_copy_image.h"

namespace {

struct known_sum {
  const char* what;
  bool tags;  // summed as a tag area: without the first 12 bytes
  std::vector<uint8_t> bytes;
  uint32_t sum;
};

const known_sum known_sums[] = {
    // $0001 added and rotated: the low bit comes round to the top.
    {"one word", false, {0x00, 0x01}, 0x80000000},
    // $80000000 + 1 = $80000001, rotated: $C0000000.
    {"two words", false, {0x00, 0x01, 0x00, 0x01}, 0xC0000000},
    // $FFFF -> $80007FFF; + $FFFF = $80017FFE -> $4000BFFF.
    {"two full words", false, {0xFF, 0xFF, 0xFF, 0xFF}, 0x4000BFFF},
    // $1234 -> $0000091A; + $ABCD = $0000B4E7 -> $80005A73; + 0 -> $C0002D39.
    {"a zero word still rotates", false, {0x12, 0x34, 0xAB, 0xCD, 0x00, 0x00}, 0xC0002D39},
    // The tags' first 12 bytes are left out; the next two sum as one word.
    {"tags of fourteen bytes", true, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0x00, 0x01}, 0x80000000},
    {"tags of twelve bytes", true, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, 0},
};

}  // namespace

TEST(DiskCopyChecksum, SumsWorkedOutByHand) {
  for (const known_sum& c : known_sums) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.tags ? disk_copy_tag_checksum(c.bytes) : disk_copy_checksum(c.bytes), c.sum);
    EXPECT_EQ(c.tags ? test_support::disk_copy_tag_sum(c.bytes) : test_support::disk_copy_sum(c.bytes), c.sum);
  }
}
