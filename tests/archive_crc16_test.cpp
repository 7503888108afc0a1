#include "archive/crc16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Check values of the CRC-16 catalogue for the XMODEM variant (start 0) and
// for the same polynomial started from 0xFFFF ("CCITT-FALSE").
TEST(ArchiveCrc16, MatchesTheCatalogueCheckValues) {
  EXPECT_EQ(crc16_ccitt(bytes_of("123456789")), 0x31C3);
  EXPECT_EQ(crc16_ccitt(bytes_of("123456789"), 0xFFFF), 0x29B1);
  EXPECT_EQ(crc16_ccitt(bytes_of("")), 0x0000);
}

TEST(ArchiveCrc16, IsWorkedOutPieceByPiece) {
  uint16_t first = crc16_ccitt(bytes_of("12345"));
  EXPECT_EQ(crc16_ccitt(bytes_of("6789"), first), 0x31C3);
}

}  // namespace
