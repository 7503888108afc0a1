// The arrays that hold a folder's entries by handle: they read as arrays of
// entries, accept only entries made with new, and sort by name keeping the
// order of equal names, however long they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "prodos/entry.h"
#include "prodos/entry_array.h"

namespace {

// `count` entries named from a few names in mixed case, so that many compare
// equal, some of them alike in their first eight letters; each keeps its place
// of making in key_pointer_block.
std::vector<std::unique_ptr<file_descriptive_entry>> named_entries(size_t count, unsigned seed) {
  const char* const names[] = {
      "ALPHA",      "alpha",      "B",           "B.1",      "Beta",           "C", "zed", "ZED.2",
      "LONGNAME.B", "longname.a", "LONGNAME.A2", "LONGNAME", "LONGNAMES.15CHR"};
  std::mt19937 random(seed);
  std::vector<std::unique_ptr<file_descriptive_entry>> entries;
  for (size_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<file_descriptive_entry>();
    entry->file_name = names[random() % std::size(names)];
    entry->key_pointer_block = static_cast<uint16_t>(i);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

TEST(EntryArray, SortsByNameKeepingTheOrderOfEqualNames) {
  // Short enough for one sorted run; runs merged through the buffer; and runs
  // too long for it on both sides, merged by cutting.
  for (size_t count : {0u, 1u, 300u, 4097u, 9000u, 20011u, 70000u}) {
    auto entries = named_entries(count, static_cast<unsigned>(count));
    entry_array array;
    std::vector<file_descriptive_entry*> expected;
    for (const auto& entry : entries) {
      array.push_back(entry.get());
      expected.push_back(entry.get());
    }
    array.sort_by_name();
    std::stable_sort(expected.begin(), expected.end(), entry_name_less);
    std::vector<file_descriptive_entry*> sorted(array.begin(), array.end());
    ASSERT_EQ(sorted.size(), count);
    for (size_t i = 0; i < count; ++i)
      ASSERT_EQ(sorted[i], expected[i]) << count << " entries, at " << i << ": " << sorted[i]->file_name.c_str() << " "
                                        << sorted[i]->key_pointer_block;
  }
}

TEST(EntryArray, ReadsAsAnArrayOfEntries) {
  auto entries = named_entries(5, 1);
  entry_array array;
  for (const auto& entry : entries) array.push_back(entry.get());
  array.erase(array.begin() + 1);
  array.insert(array.begin(), entries[1].get());
  ASSERT_EQ(array.size(), 5u);
  EXPECT_EQ(array[0], entries[1].get());
  EXPECT_EQ(array[1], entries[0].get());
  EXPECT_EQ(*(array.end() - 1), entries[4].get());
  EXPECT_EQ(array.end() - array.begin(), 5);
  array.clear();
  EXPECT_TRUE(array.empty());
}

TEST(EntryArray, OnlyEntriesMadeWithNewHaveHandles) {
  file_descriptive_entry on_the_stack;
  entry_array array;
  EXPECT_THROW(array.push_back(&on_the_stack), std::logic_error);
  EXPECT_TRUE(array.empty());
  auto made = std::make_unique<file_descriptive_entry>();
  EXPECT_EQ(entry_at(entry_handle_of(made.get())), made.get());
  EXPECT_EQ(entry_at(entry_no_handle), nullptr);
}
