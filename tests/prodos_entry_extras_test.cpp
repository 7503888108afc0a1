// An entry's extras (a folder's children, a forked file's sizes) live beside
// the entry, not in it: each entry must still see its own, through copies,
// moves and the entries around it going.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "prodos/entry.h"

namespace {

forked_file_sizes sizes_of(int seed) { return forked_file_sizes{seed, seed + 1, seed + 2, seed + 3, seed + 4}; }

std::unique_ptr<file_descriptive_entry> forked_entry(int seed) {
  auto entry = std::make_unique<file_descriptive_entry>();
  entry->storage_type = storage_extended;
  entry->set_forked_file_sizes(sizes_of(seed));
  return entry;
}

void expect_sizes(const file_descriptive_entry& entry, int seed) {
  EXPECT_EQ(entry.data_size(), seed);
  EXPECT_EQ(entry.data_block(), seed + 1);
  EXPECT_EQ(entry.resource_size(), seed + 2);
  EXPECT_EQ(entry.resource_block(), seed + 3);
  EXPECT_EQ(entry.index_block(), seed + 4);
}

void expect_no_sizes(const file_descriptive_entry& entry) {
  EXPECT_EQ(entry.data_size(), 0);
  EXPECT_EQ(entry.resource_size(), 0);
  EXPECT_EQ(entry.index_block(), 0);
}

TEST(EntryExtras, EntryTakesNoRoomForThem) { EXPECT_LE(sizeof(file_descriptive_entry), 64u); }

TEST(EntryExtras, NeighboursInThePoolKeepTheirOwn) {
  std::vector<std::unique_ptr<file_descriptive_entry>> entries;
  for (int i = 0; i < 100; ++i) entries.push_back(forked_entry(1000 * i + 7));
  for (int i = 0; i < 100; i += 2) entries[static_cast<size_t>(i)].reset();
  for (int i = 1; i < 100; i += 2) expect_sizes(*entries[static_cast<size_t>(i)], 1000 * i + 7);
  // A slot used again starts without the extras of the entry that had it.
  auto reused = std::make_unique<file_descriptive_entry>();
  reused->storage_type = storage_extended;
  expect_no_sizes(*reused);
}

TEST(EntryExtras, CopyGetsItsOwnAndAssignmentReplacesThem) {
  auto folder = std::make_unique<file_descriptive_entry>();
  auto child = std::make_unique<file_descriptive_entry>();
  folder->child_files().push_back(child.get());

  file_descriptive_entry copy = *folder;
  copy.child_files().clear();
  EXPECT_EQ(folder->child_files().size(), 1u);

  auto forked = forked_entry(40);
  file_descriptive_entry target = *forked;
  target = *folder;  // a folder has children and no fork sizes
  EXPECT_EQ(target.child_files().size(), 1u);
  EXPECT_EQ(target.resource_size(), 0);
  file_descriptive_entry bare;
  target = bare;
  EXPECT_TRUE(std::as_const(target).child_files().empty());
  expect_sizes(*forked, 40);
}

TEST(EntryExtras, MoveCarriesThemAndLeavesNoneBehind) {
  auto forked = forked_entry(300);
  file_descriptive_entry moved = std::move(*forked);
  expect_sizes(moved, 300);
  expect_no_sizes(*forked);

  file_descriptive_entry assigned;
  assigned.storage_type = storage_extended;
  assigned.set_forked_file_sizes(sizes_of(9));
  assigned = std::move(moved);
  expect_sizes(assigned, 300);
  expect_no_sizes(moved);
}

}  // namespace
