#include "apple2/machine.h"

#include <algorithm>
#include <cstdio>

#include "apple2/nibble_disk.h"

namespace apple2 {

namespace {

constexpr uint16_t cout_entry = 0xFDED;
constexpr uint16_t home_entry = 0xFC58;
constexpr uint16_t init_entry = 0xFB2F;
constexpr uint16_t system_entry = 0x2000;
constexpr uint16_t boot_entry = 0x0801;
constexpr uint16_t disk2_sector_routine = 0x5C;

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", value & 0xFFFF);
  return text;
}

// The bytes by which a slot ROM is recognised as a bootable card.
void mark_as_boot_card(std::array<uint8_t, 256>& rom, uint8_t id_byte_7, uint8_t byte_ff) {
  rom[0x01] = 0x20;
  rom[0x03] = 0x00;
  rom[0x05] = 0x03;
  rom[0x07] = id_byte_7;
  rom[0xFF] = byte_ff;
}

}  // namespace

machine::machine() {
  // Memory as it might be after power-on: not zeros.
  for (size_t i = 0; i < 0xC000; ++i) memory[i] = static_cast<uint8_t>(0xA5 ^ (i * 13) ^ (i >> 8));
}

void machine::insert_disk2(int slot, std::vector<nibble_track> tracks) {
  disk2_slot_ = slot;
  drive_ = std::make_unique<disk2_drive>(std::move(tracks));
  mark_as_boot_card(slot_roms_[static_cast<size_t>(slot)], 0x3C, 0x00);
}

void machine::insert_disk2(int slot, const std::vector<disk2_drive::bit_track>& tracks) {
  disk2_slot_ = slot;
  drive_ = std::make_unique<disk2_drive>(tracks);
  mark_as_boot_card(slot_roms_[static_cast<size_t>(slot)], 0x3C, 0x00);
}

void machine::insert_block_device(int slot, std::vector<uint8_t> blocks) {
  block_slot_ = slot;
  blocks_ = std::move(blocks);
  mark_as_boot_card(slot_roms_[static_cast<size_t>(slot)], 0x00, block_entry_offset);
}

void machine::fault(const std::string& what) { faults_.push_back(what); }

uint8_t machine::read(uint16_t address, uint64_t cycle) {
  if (address < 0xC000) return memory[address];
  if (address < 0xC100) {
    if (address >= 0xC080 && drive_ && slot_of_io(address) == disk2_slot_)
      return drive_->access(address & 0x0F, cycle, false);
    return 0;
  }
  if (address < 0xC800) return slot_roms_[static_cast<size_t>((address >> 8) & 7)][address & 0xFF];
  return 0;
}

void machine::write(uint16_t address, uint8_t value, uint64_t cycle) {
  if (address < 0xC000) {
    memory[address] = value;
    return;
  }
  if (address >= 0xC080 && address < 0xC100) {
    if (drive_ && slot_of_io(address) == disk2_slot_) drive_->access(address & 0x0F, cycle, true);
    return;
  }
  fault("wrote to " + hex4(address));
}

void machine::disk2_rom_read_sectors() {
  // Reads sector ($3D) of the track under the head into page ($27) while
  // ($3D) is below the count at $0800, then starts the loader at $0801 with
  // the slot times 16 (kept at $2B) in X.
  if (memory[0x26] != 0) fault("the Disk II sector routine was called with $26 not zero");
  do {
    std::optional<sector_bytes> sector = find_sector(drive_->track_under_head(), drive_->half_track() / 2,
                                                     memory[0x3D]);
    if (!sector || drive_->half_track() % 2 != 0) {
      fault("the Disk II ROM could not read sector " + std::to_string(memory[0x3D]));
      return;
    }
    uint16_t page = static_cast<uint16_t>(memory[0x27] << 8);
    if (page >= 0xC000) {
      fault("the Disk II ROM was asked to read into " + hex4(page));
      return;
    }
    std::copy(sector->begin(), sector->end(), memory.begin() + page);
    ++memory[0x27];
    ++memory[0x3D];
    cpu_.cycles += 20'000;  // about a sixteenth of a turn or more per sector
  } while (memory[0x3D] < memory[0x0800]);
  // What the ROM's own reading leaves behind.
  for (size_t i = 0x0300; i < 0x0400; ++i) memory[i] = static_cast<uint8_t>(i * 7);
  cpu_.a = 0xB7;
  cpu_.y = 0x5E;
  cpu_.x = memory[0x2B];
  cpu_.pc = boot_entry;
}

void machine::block_device_call(boot_result& result) {
  const int command = memory[0x42];
  const int unit = memory[0x43];
  const uint16_t buffer = static_cast<uint16_t>(memory[0x44] | (memory[0x45] << 8));
  const int block = memory[0x46] | (memory[0x47] << 8);
  bool ok = false;
  if (command != 1) {
    fault("block call with command " + std::to_string(command));
  } else if (unit != block_slot_ * 16) {
    fault("block call for unit " + hex4(static_cast<unsigned>(unit)));
  } else if (buffer + 512 > 0xC000) {
    fault("block read into " + hex4(buffer));
  } else if (static_cast<size_t>(block) * 512 < blocks_.size()) {
    std::copy_n(blocks_.begin() + block * 512, 512, memory.begin() + buffer);
    result.blocks_read.push_back(block);
    ok = true;
  }
  cpu_.a = ok ? 0x00 : 0x27;  // I/O error
  cpu_.carry = !ok;
  cpu_.zero = ok;
  cpu_.x = 0xEE;  // a driver need not keep X and Y
  cpu_.y = 0xDD;
  cpu_.cycles += 2'000;
  cpu_.return_from_subroutine();
}

// Runs the ROM routine at the current address, if there is one; false when
// the program has wandered into ROM it may not use.
bool machine::stand_in_for_rom(boot_result& result) {
  const uint16_t pc = cpu_.pc;
  if (pc == cout_entry) {
    uint8_t c = cpu_.a & 0x7F;
    result.screen += c == 0x0D ? '\n' : static_cast<char>(c);
    cpu_.return_from_subroutine();
    return true;
  }
  if (pc == home_entry || pc == init_entry) {
    cpu_.a = cpu_.y = 0x99;
    cpu_.return_from_subroutine();
    return true;
  }
  if (drive_ && pc == 0xC000 + disk2_slot_ * 0x100 + disk2_sector_routine) {
    disk2_rom_read_sectors();
    return true;
  }
  if (!blocks_.empty() && pc == 0xC000 + block_slot_ * 0x100 + block_entry_offset) {
    block_device_call(result);
    return true;
  }
  fault("ran into ROM at " + hex4(pc));
  return false;
}

boot_result machine::boot(int slot, uint64_t cycle_limit) {
  boot_result result;
  cpu_.sp = 0xF8;
  if (drive_ && slot == disk2_slot_) {
    drive_->start_as_boot_rom_does(cpu_.cycles);
    memory[0x2B] = static_cast<uint8_t>(slot * 16);
    memory[0x26] = 0;
    memory[0x27] = 0x08;
    memory[0x3D] = 0;
    disk2_rom_read_sectors();
  } else {
    std::copy_n(blocks_.begin(), 512, memory.begin() + 0x0800);
    // What a card's ROM may leave in the block call's parameters.
    const uint8_t leftovers[] = {0x00, 0x80, 0x00, 0x08, 0x00, 0x00};
    std::copy(std::begin(leftovers), std::end(leftovers), memory.begin() + 0x42);
    cpu_.x = static_cast<uint8_t>(slot * 16);
    cpu_.pc = boot_entry;
  }

  while (faults_.empty() && cpu_.cycles < cycle_limit) {
    if (cpu_.pc >= 0xC000) {
      if (!stand_in_for_rom(result)) break;
      continue;
    }
    if (cpu_.pc == system_entry && !result.system_started) {
      result.system_started = true;
      result.x_at_system_start = cpu_.x;
    }
    const uint16_t before = cpu_.pc;
    if (!cpu_.step()) {
      fault("undocumented opcode at " + hex4(before));
      break;
    }
    if (cpu_.pc == before) {
      result.came_to_rest = true;
      result.resting_pc = before;
      break;
    }
  }
  result.cycles = cpu_.cycles;
  result.faults = faults_;
  if (drive_) result.faults.insert(result.faults.end(), drive_->faults().begin(), drive_->faults().end());
  return result;
}

}  // namespace apple2
