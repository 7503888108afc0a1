#include "apple2/cpu6502.h"

#include <array>

namespace apple2 {

namespace {

// clang-format off
enum class op : uint8_t {
  none, adc, and_, asl, bcc, bcs, beq, bit, bmi, bne, bpl, brk, bvc, bvs, clc, cld, cli, clv, cmp, cpx,
  cpy, dec, dex, dey, eor, inc, inx, iny, jmp, jsr, lda, ldx, ldy, lsr, nop, ora, pha, php, pla, plp,
  rol, ror, rti, rts, sbc, sec, sed, sei, sta, stx, sty, tax, tay, tsx, txa, txs, tya,
};

enum class mode : uint8_t { implied, accumulator, immediate, zp, zpx, zpy, abs, abx, aby, indirect, izx, izy, relative };
// clang-format on

struct instruction {
  op operation = op::none;
  mode addressing = mode::implied;
  uint8_t cycles = 0;
  bool page_penalty = false;  // one more cycle when an indexed read crosses a page
};

struct opcode_row {
  uint8_t code;
  op operation;
  mode addressing;
  uint8_t cycles;
  bool page_penalty;
};

// The documented opcodes and their cycle counts.
// clang-format off
constexpr opcode_row opcode_rows[] = {
    {0x69, op::adc, mode::immediate, 2, false}, {0x65, op::adc, mode::zp, 3, false},
    {0x75, op::adc, mode::zpx, 4, false},       {0x6D, op::adc, mode::abs, 4, false},
    {0x7D, op::adc, mode::abx, 4, true},        {0x79, op::adc, mode::aby, 4, true},
    {0x61, op::adc, mode::izx, 6, false},       {0x71, op::adc, mode::izy, 5, true},
    {0x29, op::and_, mode::immediate, 2, false}, {0x25, op::and_, mode::zp, 3, false},
    {0x35, op::and_, mode::zpx, 4, false},      {0x2D, op::and_, mode::abs, 4, false},
    {0x3D, op::and_, mode::abx, 4, true},       {0x39, op::and_, mode::aby, 4, true},
    {0x21, op::and_, mode::izx, 6, false},      {0x31, op::and_, mode::izy, 5, true},
    {0x0A, op::asl, mode::accumulator, 2, false}, {0x06, op::asl, mode::zp, 5, false},
    {0x16, op::asl, mode::zpx, 6, false},       {0x0E, op::asl, mode::abs, 6, false},
    {0x1E, op::asl, mode::abx, 7, false},
    {0x90, op::bcc, mode::relative, 2, false},  {0xB0, op::bcs, mode::relative, 2, false},
    {0xF0, op::beq, mode::relative, 2, false},  {0x30, op::bmi, mode::relative, 2, false},
    {0xD0, op::bne, mode::relative, 2, false},  {0x10, op::bpl, mode::relative, 2, false},
    {0x50, op::bvc, mode::relative, 2, false},  {0x70, op::bvs, mode::relative, 2, false},
    {0x24, op::bit, mode::zp, 3, false},        {0x2C, op::bit, mode::abs, 4, false},
    {0x00, op::brk, mode::implied, 7, false},
    {0x18, op::clc, mode::implied, 2, false},   {0xD8, op::cld, mode::implied, 2, false},
    {0x58, op::cli, mode::implied, 2, false},   {0xB8, op::clv, mode::implied, 2, false},
    {0xC9, op::cmp, mode::immediate, 2, false}, {0xC5, op::cmp, mode::zp, 3, false},
    {0xD5, op::cmp, mode::zpx, 4, false},       {0xCD, op::cmp, mode::abs, 4, false},
    {0xDD, op::cmp, mode::abx, 4, true},        {0xD9, op::cmp, mode::aby, 4, true},
    {0xC1, op::cmp, mode::izx, 6, false},       {0xD1, op::cmp, mode::izy, 5, true},
    {0xE0, op::cpx, mode::immediate, 2, false}, {0xE4, op::cpx, mode::zp, 3, false},
    {0xEC, op::cpx, mode::abs, 4, false},
    {0xC0, op::cpy, mode::immediate, 2, false}, {0xC4, op::cpy, mode::zp, 3, false},
    {0xCC, op::cpy, mode::abs, 4, false},
    {0xC6, op::dec, mode::zp, 5, false},        {0xD6, op::dec, mode::zpx, 6, false},
    {0xCE, op::dec, mode::abs, 6, false},       {0xDE, op::dec, mode::abx, 7, false},
    {0xCA, op::dex, mode::implied, 2, false},   {0x88, op::dey, mode::implied, 2, false},
    {0x49, op::eor, mode::immediate, 2, false}, {0x45, op::eor, mode::zp, 3, false},
    {0x55, op::eor, mode::zpx, 4, false},       {0x4D, op::eor, mode::abs, 4, false},
    {0x5D, op::eor, mode::abx, 4, true},        {0x59, op::eor, mode::aby, 4, true},
    {0x41, op::eor, mode::izx, 6, false},       {0x51, op::eor, mode::izy, 5, true},
    {0xE6, op::inc, mode::zp, 5, false},        {0xF6, op::inc, mode::zpx, 6, false},
    {0xEE, op::inc, mode::abs, 6, false},       {0xFE, op::inc, mode::abx, 7, false},
    {0xE8, op::inx, mode::implied, 2, false},   {0xC8, op::iny, mode::implied, 2, false},
    {0x4C, op::jmp, mode::abs, 3, false},       {0x6C, op::jmp, mode::indirect, 5, false},
    {0x20, op::jsr, mode::abs, 6, false},
    {0xA9, op::lda, mode::immediate, 2, false}, {0xA5, op::lda, mode::zp, 3, false},
    {0xB5, op::lda, mode::zpx, 4, false},       {0xAD, op::lda, mode::abs, 4, false},
    {0xBD, op::lda, mode::abx, 4, true},        {0xB9, op::lda, mode::aby, 4, true},
    {0xA1, op::lda, mode::izx, 6, false},       {0xB1, op::lda, mode::izy, 5, true},
    {0xA2, op::ldx, mode::immediate, 2, false}, {0xA6, op::ldx, mode::zp, 3, false},
    {0xB6, op::ldx, mode::zpy, 4, false},       {0xAE, op::ldx, mode::abs, 4, false},
    {0xBE, op::ldx, mode::aby, 4, true},
    {0xA0, op::ldy, mode::immediate, 2, false}, {0xA4, op::ldy, mode::zp, 3, false},
    {0xB4, op::ldy, mode::zpx, 4, false},       {0xAC, op::ldy, mode::abs, 4, false},
    {0xBC, op::ldy, mode::abx, 4, true},
    {0x4A, op::lsr, mode::accumulator, 2, false}, {0x46, op::lsr, mode::zp, 5, false},
    {0x56, op::lsr, mode::zpx, 6, false},       {0x4E, op::lsr, mode::abs, 6, false},
    {0x5E, op::lsr, mode::abx, 7, false},
    {0xEA, op::nop, mode::implied, 2, false},
    {0x09, op::ora, mode::immediate, 2, false}, {0x05, op::ora, mode::zp, 3, false},
    {0x15, op::ora, mode::zpx, 4, false},       {0x0D, op::ora, mode::abs, 4, false},
    {0x1D, op::ora, mode::abx, 4, true},        {0x19, op::ora, mode::aby, 4, true},
    {0x01, op::ora, mode::izx, 6, false},       {0x11, op::ora, mode::izy, 5, true},
    {0x48, op::pha, mode::implied, 3, false},   {0x08, op::php, mode::implied, 3, false},
    {0x68, op::pla, mode::implied, 4, false},   {0x28, op::plp, mode::implied, 4, false},
    {0x2A, op::rol, mode::accumulator, 2, false}, {0x26, op::rol, mode::zp, 5, false},
    {0x36, op::rol, mode::zpx, 6, false},       {0x2E, op::rol, mode::abs, 6, false},
    {0x3E, op::rol, mode::abx, 7, false},
    {0x6A, op::ror, mode::accumulator, 2, false}, {0x66, op::ror, mode::zp, 5, false},
    {0x76, op::ror, mode::zpx, 6, false},       {0x6E, op::ror, mode::abs, 6, false},
    {0x7E, op::ror, mode::abx, 7, false},
    {0x40, op::rti, mode::implied, 6, false},   {0x60, op::rts, mode::implied, 6, false},
    {0xE9, op::sbc, mode::immediate, 2, false}, {0xE5, op::sbc, mode::zp, 3, false},
    {0xF5, op::sbc, mode::zpx, 4, false},       {0xED, op::sbc, mode::abs, 4, false},
    {0xFD, op::sbc, mode::abx, 4, true},        {0xF9, op::sbc, mode::aby, 4, true},
    {0xE1, op::sbc, mode::izx, 6, false},       {0xF1, op::sbc, mode::izy, 5, true},
    {0x38, op::sec, mode::implied, 2, false},   {0xF8, op::sed, mode::implied, 2, false},
    {0x78, op::sei, mode::implied, 2, false},
    {0x85, op::sta, mode::zp, 3, false},        {0x95, op::sta, mode::zpx, 4, false},
    {0x8D, op::sta, mode::abs, 4, false},       {0x9D, op::sta, mode::abx, 5, false},
    {0x99, op::sta, mode::aby, 5, false},       {0x81, op::sta, mode::izx, 6, false},
    {0x91, op::sta, mode::izy, 6, false},
    {0x86, op::stx, mode::zp, 3, false},        {0x96, op::stx, mode::zpy, 4, false},
    {0x8E, op::stx, mode::abs, 4, false},
    {0x84, op::sty, mode::zp, 3, false},        {0x94, op::sty, mode::zpx, 4, false},
    {0x8C, op::sty, mode::abs, 4, false},
    {0xAA, op::tax, mode::implied, 2, false},   {0xA8, op::tay, mode::implied, 2, false},
    {0xBA, op::tsx, mode::implied, 2, false},   {0x8A, op::txa, mode::implied, 2, false},
    {0x9A, op::txs, mode::implied, 2, false},   {0x98, op::tya, mode::implied, 2, false},
};
// clang-format on

std::array<instruction, 256> make_instruction_table() {
  std::array<instruction, 256> table{};
  for (const opcode_row& row : opcode_rows)
    table[row.code] = {row.operation, row.addressing, row.cycles, row.page_penalty};
  return table;
}

const std::array<instruction, 256> instructions = make_instruction_table();

bool crosses_page(uint16_t base, uint16_t address) { return (base & 0xFF00) != (address & 0xFF00); }

}  // namespace

uint8_t cpu6502::status() const {
  return static_cast<uint8_t>((negative << 7) | (overflow << 6) | 0x20 | 0x10 | (decimal << 3) |
                              (interrupt_disable << 2) | (zero << 1) | static_cast<int>(carry));
}

void cpu6502::set_status(uint8_t value) {
  negative = value & 0x80;
  overflow = value & 0x40;
  decimal = value & 0x08;
  interrupt_disable = value & 0x04;
  zero = value & 0x02;
  carry = value & 0x01;
}

void cpu6502::set_nz(uint8_t value) {
  zero = value == 0;
  negative = value & 0x80;
}

uint8_t cpu6502::fetch() { return bus_.read(pc++, start_); }

uint16_t cpu6502::fetch_word() {
  uint8_t low = fetch();
  return static_cast<uint16_t>(low | (fetch() << 8));
}

uint8_t cpu6502::read(uint16_t address, int cycle_in_instruction) {
  return bus_.read(address, start_ + static_cast<uint64_t>(cycle_in_instruction));
}

void cpu6502::write(uint16_t address, uint8_t value, int cycle_in_instruction) {
  bus_.write(address, value, start_ + static_cast<uint64_t>(cycle_in_instruction));
}

void cpu6502::push(uint8_t value) { bus_.write(static_cast<uint16_t>(0x100 + sp--), value, cycles); }

uint8_t cpu6502::pull() { return bus_.read(static_cast<uint16_t>(0x100 + ++sp), cycles); }

void cpu6502::return_from_subroutine() {
  uint8_t low = pull();
  pc = static_cast<uint16_t>((low | (pull() << 8)) + 1);
  cycles += 6;
}

void cpu6502::add(uint8_t value) {
  int sum = a + value + (carry ? 1 : 0);
  overflow = (~(a ^ value) & (a ^ sum) & 0x80) != 0;
  carry = sum > 0xFF;
  a = static_cast<uint8_t>(sum);
  set_nz(a);
}

void cpu6502::compare(uint8_t reg, uint8_t value) {
  carry = reg >= value;
  set_nz(static_cast<uint8_t>(reg - value));
}

void cpu6502::branch(bool taken, int8_t offset) {
  if (!taken) return;
  uint16_t target = static_cast<uint16_t>(pc + offset);
  cycles += crosses_page(pc, target) ? 2 : 1;
  pc = target;
}

bool cpu6502::step() {
  start_ = cycles;
  uint16_t opcode_address = pc;
  const instruction& in = instructions[bus_.read(pc, start_)];
  if (in.operation == op::none) return false;
  ++pc;

  // Effective address (or the immediate operand's address) and any extra cycle.
  uint16_t address = 0;
  int cycles_used = in.cycles;
  switch (in.addressing) {
    case mode::implied:
    case mode::accumulator: break;
    case mode::immediate: address = pc++; break;
    case mode::relative: address = pc++; break;
    case mode::zp: address = fetch(); break;
    case mode::zpx: address = static_cast<uint8_t>(fetch() + x); break;
    case mode::zpy: address = static_cast<uint8_t>(fetch() + y); break;
    case mode::abs: address = fetch_word(); break;
    case mode::abx:
    case mode::aby: {
      uint16_t base = fetch_word();
      address = static_cast<uint16_t>(base + (in.addressing == mode::abx ? x : y));
      if (in.page_penalty && crosses_page(base, address)) ++cycles_used;
      break;
    }
    case mode::indirect: {
      uint16_t pointer = fetch_word();
      // The 6502 does not carry into the high byte of the pointer.
      uint16_t high = static_cast<uint16_t>((pointer & 0xFF00) | ((pointer + 1) & 0x00FF));
      address = static_cast<uint16_t>(read(pointer, 3) | (read(high, 4) << 8));
      break;
    }
    case mode::izx: {
      uint8_t pointer = static_cast<uint8_t>(fetch() + x);
      address = static_cast<uint16_t>(read(pointer, 3) | (read(static_cast<uint8_t>(pointer + 1), 4) << 8));
      break;
    }
    case mode::izy: {
      uint8_t pointer = fetch();
      uint16_t base = static_cast<uint16_t>(read(pointer, 2) | (read(static_cast<uint8_t>(pointer + 1), 3) << 8));
      address = static_cast<uint16_t>(base + y);
      if (in.page_penalty && crosses_page(base, address)) ++cycles_used;
      break;
    }
  }
  const int last = cycles_used - 1;  // the cycle of the operand access
  auto operand = [&]() { return read(address, last); };
  // Read-modify-write: the result is written on the last cycle.
  auto modify = [&](auto change) {
    if (in.addressing == mode::accumulator) {
      a = change(a);
      return;
    }
    uint8_t value = change(read(address, last - 2));
    write(address, value, last);
  };

  cycles += static_cast<uint64_t>(cycles_used);
  switch (in.operation) {
    case op::none: break;
    case op::adc: add(operand()); break;
    case op::sbc: add(static_cast<uint8_t>(~operand())); break;
    case op::and_:
      a &= operand();
      set_nz(a);
      break;
    case op::ora:
      a |= operand();
      set_nz(a);
      break;
    case op::eor:
      a ^= operand();
      set_nz(a);
      break;
    case op::asl:
      modify([&](uint8_t v) {
        carry = v & 0x80;
        v = static_cast<uint8_t>(v << 1);
        set_nz(v);
        return v;
      });
      break;
    case op::lsr:
      modify([&](uint8_t v) {
        carry = v & 1;
        v = static_cast<uint8_t>(v >> 1);
        set_nz(v);
        return v;
      });
      break;
    case op::rol:
      modify([&](uint8_t v) {
        bool out = v & 0x80;
        v = static_cast<uint8_t>((v << 1) | (carry ? 1 : 0));
        carry = out;
        set_nz(v);
        return v;
      });
      break;
    case op::ror:
      modify([&](uint8_t v) {
        bool out = v & 1;
        v = static_cast<uint8_t>((v >> 1) | (carry ? 0x80 : 0));
        carry = out;
        set_nz(v);
        return v;
      });
      break;
    case op::inc:
      modify([&](uint8_t v) {
        ++v;
        set_nz(v);
        return v;
      });
      break;
    case op::dec:
      modify([&](uint8_t v) {
        --v;
        set_nz(v);
        return v;
      });
      break;
    case op::bit: {
      uint8_t v = operand();
      zero = (a & v) == 0;
      negative = v & 0x80;
      overflow = v & 0x40;
      break;
    }
    case op::bcc: branch(!carry, static_cast<int8_t>(operand())); break;
    case op::bcs: branch(carry, static_cast<int8_t>(operand())); break;
    case op::beq: branch(zero, static_cast<int8_t>(operand())); break;
    case op::bne: branch(!zero, static_cast<int8_t>(operand())); break;
    case op::bmi: branch(negative, static_cast<int8_t>(operand())); break;
    case op::bpl: branch(!negative, static_cast<int8_t>(operand())); break;
    case op::bvc: branch(!overflow, static_cast<int8_t>(operand())); break;
    case op::bvs: branch(overflow, static_cast<int8_t>(operand())); break;
    case op::brk: {
      uint16_t after = static_cast<uint16_t>(opcode_address + 2);
      push(static_cast<uint8_t>(after >> 8));
      push(static_cast<uint8_t>(after));
      push(status());
      interrupt_disable = true;
      pc = static_cast<uint16_t>(read(0xFFFE, last) | (read(0xFFFF, last) << 8));
      break;
    }
    case op::clc: carry = false; break;
    case op::cld: decimal = false; break;
    case op::cli: interrupt_disable = false; break;
    case op::clv: overflow = false; break;
    case op::sec: carry = true; break;
    case op::sed: decimal = true; break;
    case op::sei: interrupt_disable = true; break;
    case op::cmp: compare(a, operand()); break;
    case op::cpx: compare(x, operand()); break;
    case op::cpy: compare(y, operand()); break;
    case op::dex:
      --x;
      set_nz(x);
      break;
    case op::dey:
      --y;
      set_nz(y);
      break;
    case op::inx:
      ++x;
      set_nz(x);
      break;
    case op::iny:
      ++y;
      set_nz(y);
      break;
    case op::jmp: pc = address; break;
    case op::jsr: {
      uint16_t back = static_cast<uint16_t>(pc - 1);
      push(static_cast<uint8_t>(back >> 8));
      push(static_cast<uint8_t>(back));
      pc = address;
      break;
    }
    case op::rts: {
      uint8_t low = pull();
      pc = static_cast<uint16_t>((low | (pull() << 8)) + 1);
      break;
    }
    case op::rti: {
      set_status(pull());
      uint8_t low = pull();
      pc = static_cast<uint16_t>(low | (pull() << 8));
      break;
    }
    case op::lda:
      a = operand();
      set_nz(a);
      break;
    case op::ldx:
      x = operand();
      set_nz(x);
      break;
    case op::ldy:
      y = operand();
      set_nz(y);
      break;
    case op::sta: write(address, a, last); break;
    case op::stx: write(address, x, last); break;
    case op::sty: write(address, y, last); break;
    case op::nop: break;
    case op::pha: push(a); break;
    case op::php: push(status()); break;
    case op::pla:
      a = pull();
      set_nz(a);
      break;
    case op::plp: set_status(pull()); break;
    case op::tax:
      x = a;
      set_nz(x);
      break;
    case op::tay:
      y = a;
      set_nz(y);
      break;
    case op::tsx:
      x = sp;
      set_nz(x);
      break;
    case op::txa:
      a = x;
      set_nz(a);
      break;
    case op::txs: sp = x; break;
    case op::tya:
      a = y;
      set_nz(a);
      break;
  }
  return true;
}

}  // namespace apple2
