// A Disk II controller and its drive 1, seen through the controller's soft
// switches ($C080-$C08F plus the slot times 16): four stepper phases, the
// motor, the drive select, Q6/Q7 and the data latch.
//
// The disk turns under the head at one nibble per 32 cycles, or, for a disk
// given as loops of bits (a WOZ image's tracks), one bit per 4 cycles through
// a shift register that drops zero bits before a one and completes a nibble
// when its bit 7 is set. The latch holds a
// whole nibble (bit 7 set) for the first 8 cycles of its time and a partial one
// (bit 7 clear) for the rest, so a reader must poll often enough and keep up
// with the disk. The head moves only when a phase next to the one holding it
// is turned on (and the one on its other side is off); it then needs
// `settle_cycles` to arrive, during which nothing can be read and a further
// step is a fault. A motor turned off keeps turning for a second.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "apple2/nibble_disk.h"

namespace apple2 {

class disk2_drive {
 public:
  static constexpr uint64_t cycles_per_nibble = 32;
  static constexpr uint64_t nibble_valid_cycles = 8;
  static constexpr uint64_t settle_cycles = 2000;
  static constexpr uint64_t motor_run_on_cycles = 1'000'000;
  static constexpr int last_half_track = 2 * (disk_tracks - 1);

  static constexpr uint64_t cycles_per_bit = 4;

  struct bit_track {
    std::vector<uint8_t> bits;  // most significant bit first
    uint32_t bit_count = 0;
  };

  explicit disk2_drive(std::vector<nibble_track> tracks) : tracks_(std::move(tracks)) {}
  explicit disk2_drive(const std::vector<bit_track>& tracks);

  // An access to soft switch `offset` (0-15) at `cycle`; the value read.
  uint8_t access(int offset, uint64_t cycle, bool is_write);

  // What the boot ROM leaves behind: motor on, drive 1, read mode, the head on
  // track 0, perhaps still held there by phase 0.
  void start_as_boot_rom_does(uint64_t cycle);

  int half_track() const { return half_track_; }
  bool turning(uint64_t cycle) const { return motor_on_ || cycle < motor_stops_at_; }
  bool all_phases_off() const { return phases_ == std::array<bool, 4>{}; }
  const std::vector<std::string>& faults() const { return faults_; }
  const nibble_track& track_under_head() const;

 private:
  void set_phase(int phase, bool on, uint64_t cycle);
  uint8_t read_latch(uint64_t cycle);

  // The latch of a bit track at each bit of a turn: the nibble completed by
  // that bit (0 when none) and the partial nibble in the shift register.
  struct latch_track {
    std::vector<uint8_t> completed;
    std::vector<uint8_t> partial;
  };
  uint8_t read_bit_latch(uint64_t cycle) const;

  std::vector<nibble_track> tracks_;  // for a bit track: the nibbles of two turns, for the ROM's reading
  std::vector<latch_track> latch_tracks_;
  std::array<bool, 4> phases_{};
  int half_track_ = 0;
  uint64_t settled_at_ = 0;
  bool motor_on_ = false;
  uint64_t motor_stops_at_ = 0;
  bool drive_2_ = false;
  bool q6_ = false;
  bool q7_ = false;
  std::vector<std::string> faults_;
};

}  // namespace apple2
