// The pool that decoded entries come from: distinct, aligned slots across its
// small and large pieces, a released slot handed out again, and the handles
// that name the slots.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "support/fixed_size_pool.h"

struct pool_case {
  size_t object_size;
  size_t alignment;
  size_t slot_size;  // what each takes
};

class FixedSizePool : public ::testing::TestWithParam<pool_case> {};

TEST_P(FixedSizePool, SlotsAreDistinctAlignedAndReused) {
  const size_t object_size = GetParam().object_size;
  const size_t alignment = GetParam().alignment;
  fixed_size_pool pool(object_size, alignment);
  std::vector<void*> slots;
  // Enough objects to fill both small pieces and start a large one.
  for (int i = 0; i < 2000; ++i) {
    void* slot = pool.allocate();
    ASSERT_EQ(reinterpret_cast<uintptr_t>(slot) % alignment, 0u);
    std::memset(slot, i & 0xFF, object_size);  // the whole slot is usable
    slots.push_back(slot);
  }
  if (fixed_size_pool::reuses_slots) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(slots[1]) - reinterpret_cast<uintptr_t>(slots[0]), GetParam().slot_size);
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

  // Released slots come back, the last released first, however many there are.
  pool.release(slots[7]);
  pool.release(slots[1500]);
  void* again = pool.allocate();
  void* again_too = pool.allocate();
  if (fixed_size_pool::reuses_slots) {
    EXPECT_EQ(again, slots[1500]);
    EXPECT_EQ(again_too, slots[7]);
  }
  slots[1500] = again;
  slots[7] = again_too;
  // Given back, as the owner of every object must (a sanitizer build has the
  // pool allocate each object on its own and reports any left behind).
  for (void* slot : slots) pool.release(slot);
}

TEST_P(FixedSizePool, HandlesNameEverySlotAndNothingElse) {
  fixed_size_pool pool(GetParam().object_size, GetParam().alignment);
  // Across both small pieces and several large ones.
  const size_t count = 3 * 2 * 1024 * 1024 / GetParam().slot_size + 3000;
  std::vector<void*> slots;
  std::set<uint32_t> handles;
  for (size_t i = 0; i < count; ++i) {
    void* slot = pool.allocate();
    uint32_t handle = pool.handle_of(slot);
    ASSERT_NE(handle, fixed_size_pool::no_handle) << i;
    ASSERT_EQ(pool.object_at(handle), slot) << i;
    handles.insert(handle);
    slots.push_back(slot);
  }
  EXPECT_EQ(handles.size(), count);
  // Earlier slots still map both ways once later pieces are added.
  for (size_t i = 0; i < count; i += 997) EXPECT_EQ(pool.object_at(pool.handle_of(slots[i])), slots[i]) << i;
  int outside = 0;
  EXPECT_EQ(pool.handle_of(&outside), fixed_size_pool::no_handle);
  if (fixed_size_pool::reuses_slots) {
    EXPECT_EQ(pool.handle_of(static_cast<char*>(slots[5]) + 1), fixed_size_pool::no_handle);  // inside a slot
    uint32_t released = pool.handle_of(slots[40]);
    pool.release(slots[40]);
    slots[40] = pool.allocate();
    EXPECT_EQ(pool.handle_of(slots[40]), released);
  }
  for (void* slot : slots) pool.release(slot);
}

// Entries' own alignment packs them closer than the largest alignment would:
// 72-byte objects take 72 bytes, not 80. Objects smaller than an address still
// get a slot that can hold one.
INSTANTIATE_TEST_SUITE_P(Sizes, FixedSizePool,
                         ::testing::Values(pool_case{200, alignof(std::max_align_t), 208}, pool_case{72, 8, 72},
                                           pool_case{60, 16, 64}, pool_case{3, 1, sizeof(void*)}));
