// The pool that decoded entries come from: distinct, aligned slots across its
// small and large pieces, and a released slot handed out again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "support/fixed_size_pool.h"

TEST(FixedSizePool, SlotsAreDistinctAlignedAndReused) {
  constexpr size_t object_size = 200;
  fixed_size_pool pool(object_size);
  std::vector<void*> slots;
  // Enough objects to fill both small pieces and start a large one.
  for (int i = 0; i < 2000; ++i) {
    void* slot = pool.allocate();
    ASSERT_EQ(reinterpret_cast<uintptr_t>(slot) % alignof(std::max_align_t), 0u);
    std::memset(slot, i & 0xFF, object_size);  // the whole slot is usable
    slots.push_back(slot);
  }
  std::set<uintptr_t> starts;
  for (void* slot : slots) starts.insert(reinterpret_cast<uintptr_t>(slot));
  ASSERT_EQ(starts.size(), slots.size());
  // No two slots overlap: each lies at least one object size after the previous.
  uintptr_t previous = 0;
  for (uintptr_t start : starts) {
    if (previous != 0) {
      EXPECT_GE(start - previous, object_size);
    }
    previous = start;
  }
  for (int i = 0; i < 2000; ++i)
    ASSERT_EQ(static_cast<unsigned char*>(slots[static_cast<size_t>(i)])[object_size - 1], i & 0xFF);

  pool.release(slots[7]);
  void* again = pool.allocate();
  if (fixed_size_pool::reuses_slots) {
    EXPECT_EQ(again, slots[7]);
  }
  slots[7] = again;
  // Given back, as the owner of every object must (a sanitizer build has the
  // pool allocate each object on its own and reports any left behind).
  for (void* slot : slots) pool.release(slot);
}
