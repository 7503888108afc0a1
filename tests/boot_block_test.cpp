// The boot block of new volumes: its bytes are those of the hand-assembled
// listing in src/modify/boot_block.s, and run on a small 6502 model they show
// the message, stop a Disk II drive and wait.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modify/boot_block.h"

namespace {

bool is_hex_byte(const std::string& token) {
  const std::string digits = "0123456789ABCDEF";
  return token.size() == 2 && digits.find(token[0]) != std::string::npos &&
         digits.find(token[1]) != std::string::npos;
}

// Listing lines read "* AAAA: BB BB ...  source"; the bytes end at the first
// token that is not two upper-case hexadecimal digits.
struct listing_line {
  int address;
  std::vector<uint8_t> bytes;
};

std::vector<listing_line> read_listing() {
  std::ifstream source(std::string(PRODISK_SOURCE_DIR) + "/src/modify/boot_block.s");
  std::vector<listing_line> lines;
  std::string line;
  while (std::getline(source, line)) {
    std::istringstream words(line);
    std::string star, address;
    if (!(words >> star >> address) || star != "*" || address.size() != 5 || address[4] != ':') continue;
    if (!is_hex_byte(address.substr(0, 2)) || !is_hex_byte(address.substr(2, 2))) continue;
    listing_line entry{std::stoi(address.substr(0, 4), nullptr, 16), {}};
    std::string token;
    while (words >> token && is_hex_byte(token))
      entry.bytes.push_back(static_cast<uint8_t>(std::stoi(token, nullptr, 16)));
    lines.push_back(entry);
  }
  return lines;
}

// Just enough of a 6502 for the boot block, with the three monitor routines
// it calls stood in for. INIT and HOME may change A, X and Y; COUT keeps them.
struct machine {
  std::array<uint8_t, 65536> memory{};
  uint8_t a = 0, x = 0, y = 0;
  bool zero = false, carry = false;
  int pc = 0;
  std::vector<std::string> calls;
  std::string screen;
  std::vector<int> io_reads;  // $C000-$C0FF
  std::string fault;

  uint8_t read(int address) {
    address &= 0xFFFF;
    if (address >= 0xC000 && address <= 0xC0FF) io_reads.push_back(address);
    return memory[static_cast<size_t>(address)];
  }
  int word_at(int address) { return read(address) | (read(address + 1) << 8); }
  void set_zero(uint8_t value) { zero = value == 0; }

  void call(int target) {
    switch (target) {
      case 0xFB2F: calls.push_back("INIT"); a = x = y = 0x99; break;
      case 0xFC58: calls.push_back("HOME"); a = x = y = 0x99; break;
      case 0xFDED:
        calls.push_back("COUT");
        screen += a == 0x8D ? '\n' : static_cast<char>(a & 0x7F);
        break;
      default: fault = "call to an unknown routine";
    }
  }

  // Runs from $0801 until the code jumps to itself; false on anything unexpected.
  bool run_boot(int slot) {
    pc = 0x0801;
    x = static_cast<uint8_t>(slot * 16);
    for (int steps = 0; steps < 10000 && fault.empty(); ++steps) {
      int opcode = read(pc);
      int operand = read(pc + 1);
      int absolute = word_at(pc + 1);
      switch (opcode) {
        case 0x8A: a = x; set_zero(a); pc += 1; break;                                 // TXA
        case 0x4A: carry = a & 1; a >>= 1; set_zero(a); pc += 1; break;                // LSR A
        case 0x09: a |= static_cast<uint8_t>(operand); set_zero(a); pc += 2; break;     // ORA #
        case 0x85: memory[static_cast<size_t>(operand)] = a; pc += 2; break;           // STA zp
        case 0xA9: a = static_cast<uint8_t>(operand); set_zero(a); pc += 2; break;      // LDA #
        case 0xA0: y = static_cast<uint8_t>(operand); set_zero(y); pc += 2; break;      // LDY #
        case 0xB1: a = read(word_at(operand) + y); set_zero(a); pc += 2; break;          // LDA (zp),Y
        case 0xC9: carry = a >= operand; set_zero(static_cast<uint8_t>(a - operand)); pc += 2; break;  // CMP #
        case 0xD0: pc += 2; if (!zero) pc += static_cast<int8_t>(operand); break;       // BNE
        case 0xF0: pc += 2; if (zero) pc += static_cast<int8_t>(operand); break;        // BEQ
        case 0xBD: a = read(absolute + x); set_zero(a); pc += 3; break;                  // LDA abs,X
        case 0xB9: a = read(absolute + y); set_zero(a); pc += 3; break;                  // LDA abs,Y
        case 0xC8: ++y; set_zero(y); pc += 1; break;                                      // INY
        case 0x20: call(absolute); pc += 3; break;                                        // JSR
        case 0x4C:                                                                        // JMP
          if (absolute == pc) return true;
          pc = absolute;
          break;
        default: fault = "unknown opcode"; break;
      }
    }
    if (fault.empty()) fault = "did not come to rest";
    return false;
  }

  // A Disk II reads only the first 256 bytes of the block (the count at $0800).
  void load_first_sector() {
    for (int i = 0x0800; i < 0x0A00; ++i) memory[static_cast<size_t>(i)] = 0xEA;
    for (int i = 0; i < 256; ++i) memory[static_cast<size_t>(0x0800 + i)] = boot_block[static_cast<size_t>(i)];
  }
};

const std::string boot_message = "THIS VOLUME CANNOT START THE COMPUTER.\n\nINSERT A STARTUP DISK AND RESTART.";

}  // namespace

TEST(BootBlock, BytesAreThoseOfTheListing) {
  std::vector<listing_line> listing = read_listing();
  ASSERT_FALSE(listing.empty()) << "no listing found in boot_block.s";
  std::array<uint8_t, 512> assembled{};
  int next = boot_block_load_address;
  for (const listing_line& line : listing) {
    EXPECT_EQ(line.address, next) << "listing lines must follow one another";
    for (uint8_t byte : line.bytes) assembled[static_cast<size_t>(next++ - boot_block_load_address)] = byte;
  }
  EXPECT_EQ(assembled, boot_block);
  EXPECT_EQ(boot_block[0], 0x01) << "the Disk II ROM reads this many sectors";
  EXPECT_LE(next - boot_block_load_address, 256) << "the code must fit in the first sector";
}

TEST(BootBlock, DiskIIShowsTheMessageStopsTheMotorAndWaits) {
  machine apple;
  apple.load_first_sector();
  apple.memory[0xC607] = 0x3C;  // Disk II card ROM in slot 6
  ASSERT_TRUE(apple.run_boot(6)) << apple.fault;
  EXPECT_EQ(apple.screen, boot_message);
  ASSERT_GE(apple.calls.size(), 2u);
  EXPECT_EQ(apple.calls[0], "INIT");
  EXPECT_EQ(apple.calls[1], "HOME");
  EXPECT_EQ(apple.io_reads, std::vector<int>{0xC0E8});  // slot 6 drive motor off
  EXPECT_EQ(apple.pc, 0x082C);
}

TEST(BootBlock, BlockDeviceShowsTheMessageWithoutTouchingTheCard) {
  machine apple;
  apple.load_first_sector();
  apple.memory[0xC507] = 0x00;  // a block device in slot 5
  ASSERT_TRUE(apple.run_boot(5)) << apple.fault;
  EXPECT_EQ(apple.screen, boot_message);
  EXPECT_TRUE(apple.io_reads.empty());
}
