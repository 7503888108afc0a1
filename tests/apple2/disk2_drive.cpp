#include "apple2/disk2_drive.h"

#include "apple2/disk_images.h"

namespace apple2 {

disk2_drive::disk2_drive(const std::vector<bit_track>& tracks) {
  for (const bit_track& track : tracks) {
    tracks_.push_back(nibbles_of_bits(track.bits.data(), track.bit_count, 2));
    // The register's state after a first turn carries into the second, which
    // is the one kept: the loop then reads the same at every turn.
    latch_track latch{std::vector<uint8_t>(track.bit_count), std::vector<uint8_t>(track.bit_count)};
    uint8_t shift = 0;
    for (uint64_t i = 0; i < 2ull * track.bit_count; ++i) {
      uint64_t at = i % track.bit_count;
      shift = static_cast<uint8_t>(shift << 1 | ((track.bits[at / 8] >> (7 - at % 8)) & 1));
      uint8_t completed = 0;
      if (shift & 0x80) {
        completed = shift;
        shift = 0;
      }
      if (i >= track.bit_count) {
        latch.completed[at] = completed;
        latch.partial[at] = shift;
      }
    }
    latch_tracks_.push_back(std::move(latch));
  }
}

uint8_t disk2_drive::read_bit_latch(uint64_t cycle) const {
  // A completed nibble stays whole in the latch for two bit times (8 cycles).
  const latch_track& latch = latch_tracks_[static_cast<size_t>(half_track_ / 2)];
  size_t count = latch.completed.size();
  if (count == 0) return 0;
  size_t bit = static_cast<size_t>((cycle / cycles_per_bit) % count);
  size_t before = (bit + count - 1) % count;
  if (latch.completed[bit] != 0) return latch.completed[bit];
  if (latch.completed[before] != 0) return latch.completed[before];
  return latch.partial[bit];
}

const nibble_track& disk2_drive::track_under_head() const { return tracks_[static_cast<size_t>(half_track_ / 2)]; }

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
  if (!latch_tracks_.empty()) return read_bit_latch(cycle);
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
