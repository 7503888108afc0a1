// What the write side of a loaded volume remembers between its calls: where
// free runs may still start, which blocks this run has claimed and released,
// and where each directory's free slots begin. It lives in the prodos_image,
// is empty after loading and is filled by the first call that needs it. Which
// blocks are in use whatever the bitmap says is the image's block_usage.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// How far one directory's chain has been searched for a free slot: every slot
// before `slot_number` of the last block of `chain` is taken. A slot freed
// behind this point is not seen until the hint is forgotten (forget_free_slot).
struct free_slot_hint {
  std::vector<int> chain;          // directory blocks walked, key block first
  std::unordered_set<int> walked;  // the same blocks, to see a chain that loops
  int slot_number = 1;
};

struct allocation_state {
  // run_floor[n]: no run of n consecutive available blocks starts below it.
  // Claims only shrink runs, so the bounds stay true until blocks are released.
  std::vector<int> run_floor;
  // Per block: 1 once this run has released it (it may still be reached from
  // what the file holds); empty until the first release.
  std::vector<uint8_t> released;
  // Per block: 1 once this run has claimed it; empty until the first claim. A
  // block claimed and never released was free and used by nothing at loading.
  std::vector<uint8_t> claimed;
  std::unordered_map<int, free_slot_hint> free_slots;  // by directory key block
};
