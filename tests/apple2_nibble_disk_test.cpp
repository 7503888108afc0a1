// The test harness's own disk encoding: 6-and-2 data fields and whole tracks
// decode back to what went in, and blocks land in the ProDOS sector order.
#include <gtest/gtest.h>

#include <vector>

#include "apple2/nibble_disk.h"

using namespace apple2;

TEST(NibbleDisk, SixAndTwoRoundTrip) {
  sector_bytes data{};
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
  std::vector<uint8_t> nibbles = encode_6_and_2(data);
  ASSERT_EQ(nibbles.size(), 343u);
  for (uint8_t nibble : nibbles) EXPECT_GE(nibble, 0x96);
  std::optional<sector_bytes> back = decode_6_and_2(nibbles.data());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, data);
  nibbles[200] = nibbles[200] == 0x96 ? 0x97 : 0x96;  // one damaged nibble
  EXPECT_FALSE(decode_6_and_2(nibbles.data()).has_value());
}

TEST(NibbleDisk, LowBitsGoSwappedIntoTheAuxiliaryValues) {
  // Byte 0 = 1 (bit 0 set): aux[85] gets bit 1, written first; all else zero.
  sector_bytes data{};
  data[0] = 0x01;
  std::vector<uint8_t> nibbles = encode_6_and_2(data);
  EXPECT_EQ(nibbles[0], 0x9A);  // the nibble of $02
  EXPECT_EQ(nibbles[1], 0x9A);  // aux[84] = 0, written as 0 XOR 2
}

TEST(NibbleDisk, BlocksFollowTheProdosSectorOrder) {
  std::vector<uint8_t> image(280 * 512);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i / 256 + i);
  std::vector<nibble_track> tracks = nibblize_prodos_image(image);
  ASSERT_EQ(tracks.size(), 35u);
  const int cases[][3] = {{0, 0, 2}, {1, 4, 6}, {4, 1, 3}, {7, 13, 15}, {277, 5, 7}, {278, 9, 11}};
  for (const auto& c : cases) {
    int block = c[0];
    for (int half = 0; half < 2; ++half) {
      std::optional<sector_bytes> sector = find_sector(tracks[static_cast<size_t>(block / 8)], block / 8, c[1 + half]);
      ASSERT_TRUE(sector.has_value()) << block;
      EXPECT_TRUE(std::equal(sector->begin(), sector->end(), image.begin() + block * 512 + half * 256)) << block;
    }
  }
  EXPECT_FALSE(find_sector(tracks[3], 4, 0).has_value()) << "track 3 does not hold track 4's sectors";
}
