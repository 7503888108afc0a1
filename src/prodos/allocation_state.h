// What the write side of a loaded volume remembers between its calls: which
// blocks are in use whatever the bitmap says, where free runs may still start,
// and where each directory's free slots begin. It lives in the prodos_image,
// is empty after loading and is filled by the first call that needs it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "support/zeroed_table.h"

// Blocks that allocation must never hand out, and lower bounds for its searches.
struct block_ownership {
  // Per block: 1 when a loaded entry, the boot blocks, the volume directory or
  // the bitmap uses it, or when this run has claimed it. Real volumes mark some
  // used blocks free in their bitmap (an empty file's key block, for instance);
  // the bitmap alone would let a new file overwrite them. Empty until built.
  zeroed_table<uint8_t> in_use;
  // A load that keeps no block lists (block_lists::marked) marks the entries'
  // blocks in in_use as it lists them; the rest is marked when first needed.
  bool entries_marked = false;
  bool built = false;
  // run_floor[n]: no run of n consecutive available blocks starts below it.
  // Claims only shrink runs, so the bounds stay true until blocks are released.
  std::vector<int> run_floor;
};

// How far one directory's chain has been searched for a free slot: every slot
// before `slot_number` of the last block of `chain` is taken. A slot freed
// behind this point is not seen until the hint is forgotten (forget_free_slot).
struct free_slot_hint {
  std::vector<int> chain;          // directory blocks walked, key block first
  std::unordered_set<int> walked;  // the same blocks, to see a chain that loops
  int slot_number = 1;
};

struct allocation_state {
  block_ownership ownership;
  // Per block: 1 once this run has released it (it may still be reached from
  // what the file holds); empty until the first release.
  std::vector<uint8_t> released;
  // Per block: 1 once this run has claimed it; empty until the first claim. A
  // block claimed and never released was free and used by nothing at loading.
  std::vector<uint8_t> claimed;
  std::unordered_map<int, free_slot_hint> free_slots;  // by directory key block
};
