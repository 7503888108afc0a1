// A 6502 for the boot loader tests: every documented instruction, with the
// cycle count of each, so that devices can tie their state to time (a Disk II
// passes one nibble under the head every 32 cycles).
#pragma once

#include <cstdint>

namespace apple2 {

// What the processor reads and writes. `cycle` is the cycle on which the
// access happens: the last cycle of the instruction for its operand access.
class memory_bus {
 public:
  virtual ~memory_bus() = default;
  virtual uint8_t read(uint16_t address, uint64_t cycle) = 0;
  virtual void write(uint16_t address, uint8_t value, uint64_t cycle) = 0;
};

class cpu6502 {
 public:
  explicit cpu6502(memory_bus& bus) : bus_(bus) {}

  // Runs one instruction. Returns false on an undocumented opcode (pc then
  // still points at it).
  bool step();

  // Returns from a subroutine, as an RTS would (for routines stood in for).
  void return_from_subroutine();
  void push(uint8_t value);
  uint8_t pull();

  uint8_t a = 0, x = 0, y = 0, sp = 0xFF;
  uint16_t pc = 0;
  bool carry = false, zero = false, interrupt_disable = true, decimal = false, overflow = false, negative = false;
  uint64_t cycles = 0;

 private:
  uint8_t status() const;
  void set_status(uint8_t value);
  void set_nz(uint8_t value);
  uint8_t fetch();
  uint16_t fetch_word();
  uint8_t read(uint16_t address, int cycle_in_instruction);
  void write(uint16_t address, uint8_t value, int cycle_in_instruction);
  void add(uint8_t value);
  void compare(uint8_t reg, uint8_t value);
  void branch(bool taken, int8_t offset);

  memory_bus& bus_;
  uint64_t start_ = 0;  // the cycle on which the current instruction began
};

}  // namespace apple2
