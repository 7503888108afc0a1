// Just enough of an Apple II to start a volume: 48 KB of memory, a monitor
// whose COUT, HOME and INIT are stood in for, and in the slots either a
// Disk II controller (with a boot ROM that behaves as the real one: it reads
// sector 0 and further sectors of track 0 into $0800 and offers its sector
// routine at $Cn5C) or a ProDOS block device (whose ROM loads block 0 and
// answers block reads at $Cn0A). Everything else in $C000-$FFFF is off limits.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apple2/cpu6502.h"
#include "apple2/disk2_drive.h"

namespace apple2 {

struct boot_result {
  std::string screen;             // everything printed through COUT
  bool system_started = false;    // the loader jumped to $2000
  uint8_t x_at_system_start = 0;  // X on that jump
  bool came_to_rest = false;      // a jump or branch to itself
  uint16_t resting_pc = 0;
  uint64_t cycles = 0;
  std::vector<std::string> faults;  // anything a real machine would not allow
  std::vector<int> blocks_read;     // through the block device entry
};

class machine : public memory_bus {
 public:
  static constexpr uint16_t block_entry_offset = 0x0A;

  machine();

  void insert_disk2(int slot, std::vector<nibble_track> tracks);
  // A disk whose tracks are loops of bits (a WOZ image's), read bit by bit.
  void insert_disk2(int slot, const std::vector<disk2_drive::bit_track>& tracks);
  void insert_block_device(int slot, std::vector<uint8_t> blocks);

  // Starts the card in `slot` as the boot ROM does, then runs until the
  // program comes to rest or `cycle_limit` cycles have passed.
  boot_result boot(int slot, uint64_t cycle_limit = 400'000'000);

  const disk2_drive* drive() const { return drive_.get(); }
  std::array<uint8_t, 65536> memory{};  // RAM below $C000; the rest unused

  uint8_t read(uint16_t address, uint64_t cycle) override;
  void write(uint16_t address, uint8_t value, uint64_t cycle) override;

 private:
  bool stand_in_for_rom(boot_result& result);
  void disk2_rom_read_sectors();
  void block_device_call(boot_result& result);
  void fault(const std::string& what);
  int slot_of_io(uint16_t address) const { return (address >> 4) & 7; }

  cpu6502 cpu_{*this};
  std::array<std::array<uint8_t, 256>, 8> slot_roms_{};
  int disk2_slot_ = 0;
  std::unique_ptr<disk2_drive> drive_;
  int block_slot_ = 0;
  std::vector<uint8_t> blocks_;
  std::vector<std::string> faults_;
};

}  // namespace apple2
