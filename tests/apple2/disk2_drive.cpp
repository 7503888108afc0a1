#include "apple2/disk2_drive.h"

namespace apple2 {

const nibble_track& disk2_drive::track_under_head() const {
  return tracks_[static_cast<size_t>(half_track_ / 2)];
}

void disk2_drive::start_as_boot_rom_does(uint64_t cycle) {
  phases_ = {true, false, false, false};  // the phase that pulled the head to track 0 may stay on
  half_track_ = 0;
  settled_at_ = cycle;
  motor_on_ = true;
  drive_2_ = false;
  q6_ = q7_ = false;
}

void disk2_drive::set_phase(int phase, bool on, uint64_t cycle) {
  phases_[static_cast<size_t>(phase)] = on;
  // A magnet next to the head pulls it one half track, unless the magnet on
  // the other side pulls as hard.
  bool up = phases_[static_cast<size_t>((half_track_ + 1) & 3)];
  bool down = phases_[static_cast<size_t>((half_track_ + 3) & 3)];
  if (up == down) return;
  int target = half_track_ + (up ? 1 : -1);
  if (target < 0 || target > last_half_track) return;  // the stop
  if (cycle < settled_at_)
    faults_.push_back("stepped to half track " + std::to_string(target) + " before the head had settled");
  half_track_ = target;
  settled_at_ = cycle + settle_cycles;
}

uint8_t disk2_drive::read_latch(uint64_t cycle) {
  if (drive_2_ || q6_ || q7_ || !turning(cycle) || cycle < settled_at_ || half_track_ % 2 != 0) return 0;
  const nibble_track& track = track_under_head();
  uint64_t index = cycle / cycles_per_nibble;
  uint8_t nibble = track[static_cast<size_t>(index % track.size())];
  return cycle % cycles_per_nibble < nibble_valid_cycles ? nibble : static_cast<uint8_t>(nibble >> 1);
}

uint8_t disk2_drive::access(int offset, uint64_t cycle, bool is_write) {
  if (offset < 8) {
    set_phase(offset / 2, offset & 1, cycle);
    return 0;
  }
  switch (offset) {
    case 0x8:
      if (motor_on_) motor_stops_at_ = cycle + motor_run_on_cycles;
      motor_on_ = false;
      return 0;
    case 0x9: motor_on_ = true; return 0;
    case 0xA: drive_2_ = false; return 0;
    case 0xB: drive_2_ = true; return 0;
    case 0xC:
      q6_ = false;
      if (is_write) faults_.push_back("wrote to the data latch");
      return read_latch(cycle);
    case 0xD: q6_ = true; return 0;
    case 0xE: q7_ = false; return 0;
    default:
      q7_ = true;
      faults_.push_back("switched the controller to write mode");
      return 0;
  }
}

}  // namespace apple2
