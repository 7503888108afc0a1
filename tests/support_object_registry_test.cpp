#include <gtest/gtest.h>

#include "support/object_registry.h"

namespace {

file_descriptive_entry* add_file(const char* name) {
  auto entry = std::make_unique<file_descriptive_entry>();
  entry->file_name = name;
  file_descriptive_entry* raw = entry.get();
  file_list_add(std::move(entry));
  return raw;
}

}  // namespace

TEST(ObjectRegistry, PositionsAreOneBasedAndBounded) {
  registry_init();
  EXPECT_EQ(file_list_count(), 0);
  EXPECT_EQ(file_list_get(1), nullptr);
  file_descriptive_entry* a = add_file("A");
  add_file("B");
  EXPECT_EQ(file_list_get(0), nullptr);
  EXPECT_EQ(file_list_get(1), a);
  EXPECT_EQ(file_list_get(3), nullptr);
  registry_release_all();
  EXPECT_EQ(file_list_count(), 0);
}

TEST(ObjectRegistry, RemovingGivesTheEntryBackAndKeepsTheOrder) {
  registry_init();
  file_descriptive_entry* a = add_file("A");
  file_descriptive_entry* b = add_file("B");
  file_descriptive_entry* c = add_file("C");
  file_descriptive_entry stranger;
  EXPECT_EQ(file_list_remove(&stranger), nullptr);
  EXPECT_EQ(file_list_count(), 3);
  auto removed = file_list_remove(b);
  EXPECT_EQ(removed.get(), b);
  EXPECT_EQ(file_list_get(1), a);
  EXPECT_EQ(file_list_get(2), c);
  file_list_remove(a);
  file_list_remove(c);
  EXPECT_EQ(file_list_count(), 0);
  file_descriptive_entry* d = add_file("D");
  EXPECT_EQ(file_list_get(1), d);
  registry_release_all();
}

TEST(ObjectRegistry, TextListsKeepCopies) {
  registry_init();
  std::string text = "first";
  error_list_add(text);
  text = "changed";
  host_path_list_add("path");
  EXPECT_EQ(*error_list_get(1), "first");
  EXPECT_EQ(error_list_get(2), nullptr);
  EXPECT_EQ(host_path_list_count(), 1);
  host_path_list_release();
  EXPECT_EQ(host_path_list_count(), 0);
  registry_release_all();
  EXPECT_EQ(error_list_count(), 0);
}
