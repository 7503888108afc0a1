// The list that owns a volume's files or folders: order, positions and counts
// as entries come and go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "prodos/owned_entry_list.h"

namespace {

// Adds an entry and returns its address for later comparison. The list owns the entry, so the
// pointer must not be followed once the list has let it go.
file_descriptive_entry* add_named(owned_entry_list& list, const char* name) {
  auto entry = std::make_unique<file_descriptive_entry>();
  entry->file_name = name;
  // Taken before the move, which leaves the unique_ptr null.
  file_descriptive_entry* raw = entry.get();
  list.add(std::move(entry));
  return raw;
}

std::vector<std::string> names(const owned_entry_list& list) {
  std::vector<std::string> result;
  // Positions run from 1 to count() inclusive; get() gives nullptr outside that range.
  for (int position = 1; position <= list.count(); ++position) result.push_back(list.get(position)->file_name.str());
  return result;
}

}  // namespace

TEST(OwnedEntryList, PositionsAreOneBasedAndBoundedInTheOrderOfAdding) {
  owned_entry_list list;
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.get(1), nullptr);
  file_descriptive_entry* zed = add_named(list, "ZED");
  add_named(list, "ALPHA");
  list.add(nullptr);  // adds nothing
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.get(0), nullptr);
  EXPECT_EQ(list.get(1), zed);
  EXPECT_EQ(list.get(3), nullptr);
  EXPECT_EQ(names(list), (std::vector<std::string>{"ZED", "ALPHA"}));
  list.release();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.get(1), nullptr);
}

TEST(OwnedEntryList, RemovingGivesTheEntryBackAndKeepsTheOrder) {
  owned_entry_list list;
  file_descriptive_entry* a = add_named(list, "A");
  file_descriptive_entry* b = add_named(list, "B");
  file_descriptive_entry* c = add_named(list, "C");
  // This entry lives on the stack, so a list that took it over would delete memory it does not
  // own.
  file_descriptive_entry stranger;
  EXPECT_EQ(list.remove(&stranger), nullptr);
  owned_entry_list other;
  file_descriptive_entry* elsewhere = add_named(other, "ELSEWHERE");
  // An entry is looked for by identity in this list alone; one held by another list gives nullptr
  // and stays there.
  EXPECT_EQ(list.remove(elsewhere), nullptr);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(other.count(), 1);
  // Ownership passes to the caller, which keeps b valid for the comparison below.
  std::unique_ptr<file_descriptive_entry> removed = list.remove(b);
  EXPECT_EQ(removed.get(), b);
  EXPECT_EQ(names(list), (std::vector<std::string>{"A", "C"}));
  // The returned owners are dropped at once, so a and c are destroyed here and their pointers
  // dangle.
  list.remove(a);
  list.remove(c);
  EXPECT_EQ(list.count(), 0);
  // An emptied list can be filled again, and its positions restart at 1.
  file_descriptive_entry* d = add_named(list, "D");
  EXPECT_EQ(list.get(1), d);
}

// Deleting a folder tree releases its entries in one pass; the others keep
// their order, and entries that the list does not hold stay where they are.
TEST(OwnedEntryList, ReleasingEntriesTakesOnlyThoseHeld) {
  owned_entry_list list;
  std::vector<file_descriptive_entry*> added;
  for (const char* name : {"A", "B", "C", "D", "E"}) added.push_back(add_named(list, name));
  owned_entry_list other;
  file_descriptive_entry* elsewhere = add_named(other, "ELSEWHERE");
  // The entries are given out of list order and mixed with one from another list; neither may
  // disturb what remains, B and E.
  list.release_entries({added[3], elsewhere, added[0], added[2]});
  EXPECT_EQ(names(list), (std::vector<std::string>{"B", "E"}));
  EXPECT_EQ(names(other), std::vector<std::string>{"ELSEWHERE"});
}

TEST(OwnedEntryList, MovingHandsTheEntriesOver) {
  owned_entry_list list;
  add_named(list, "A");
  add_named(list, "B");
  owned_entry_list taken(std::move(list));
  EXPECT_EQ(list.count(), 0);  // NOLINT(bugprone-use-after-move): emptied by the move
  EXPECT_EQ(names(taken), (std::vector<std::string>{"A", "B"}));
  owned_entry_list assigned;
  add_named(assigned, "OLD");
  // The target's own entry, OLD, is replaced and not kept in front of the new ones.
  assigned = std::move(taken);
  EXPECT_EQ(names(assigned), (std::vector<std::string>{"A", "B"}));
}
