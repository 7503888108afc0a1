#include "support/object_registry.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Entries in registration order. Removal keeps the order of the others.
struct entry_list {
  std::vector<std::unique_ptr<file_descriptive_entry>> entries;

  void add(std::unique_ptr<file_descriptive_entry> entry) {
    if (entry) entries.push_back(std::move(entry));
  }
  int count() const { return static_cast<int>(entries.size()); }
  file_descriptive_entry* get(int position) const {
    if (position < 1 || position > count()) return nullptr;
    return entries[static_cast<size_t>(position - 1)].get();
  }
  std::unique_ptr<file_descriptive_entry> remove(file_descriptive_entry* entry) {
    auto found = std::find_if(entries.begin(), entries.end(),
                              [entry](const auto& held) { return held.get() == entry; });
    if (found == entries.end()) return nullptr;
    std::unique_ptr<file_descriptive_entry> removed = std::move(*found);
    entries.erase(found);
    return removed;
  }
  void release(std::vector<file_descriptive_entry*> doomed) {
    // Sorted addresses, not a hash set: a set node costs several times an address.
    std::sort(doomed.begin(), doomed.end());
    std::erase_if(entries, [&doomed](const auto& held) {
      return std::binary_search(doomed.begin(), doomed.end(), held.get());
    });
  }
};

struct text_list {
  std::vector<std::string> texts;

  int count() const { return static_cast<int>(texts.size()); }
  const std::string* get(int position) const {
    if (position < 1 || position > count()) return nullptr;
    return &texts[static_cast<size_t>(position - 1)];
  }
};

struct registry {
  entry_list files;
  entry_list folders;
  text_list host_paths;
  text_list errors;
};

registry& the_registry() {
  static registry instance;
  return instance;
}

}  // namespace

void registry_init() { the_registry() = registry{}; }

void registry_release_all() {
  file_list_release();
  folder_list_release();
  host_path_list_release();
  error_list_release();
}

void file_list_add(std::unique_ptr<file_descriptive_entry> entry) {
  the_registry().files.add(std::move(entry));
}
int file_list_count() { return the_registry().files.count(); }
file_descriptive_entry* file_list_get(int position) { return the_registry().files.get(position); }
std::unique_ptr<file_descriptive_entry> file_list_remove(file_descriptive_entry* entry) {
  return the_registry().files.remove(entry);
}
void file_list_release_entries(std::vector<file_descriptive_entry*> entries) {
  the_registry().files.release(std::move(entries));
}
void file_list_release() { the_registry().files.entries.clear(); }

void folder_list_add(std::unique_ptr<file_descriptive_entry> entry) {
  the_registry().folders.add(std::move(entry));
}
int folder_list_count() { return the_registry().folders.count(); }
file_descriptive_entry* folder_list_get(int position) {
  return the_registry().folders.get(position);
}
std::unique_ptr<file_descriptive_entry> folder_list_remove(file_descriptive_entry* entry) {
  return the_registry().folders.remove(entry);
}
void folder_list_release_entries(std::vector<file_descriptive_entry*> entries) {
  the_registry().folders.release(std::move(entries));
}
void folder_list_release() { the_registry().folders.entries.clear(); }

void host_path_list_add(const std::string& text) { the_registry().host_paths.texts.push_back(text); }
int host_path_list_count() { return the_registry().host_paths.count(); }
const std::string* host_path_list_get(int position) {
  return the_registry().host_paths.get(position);
}
void host_path_list_release() { the_registry().host_paths.texts.clear(); }

void error_list_add(const std::string& text) { the_registry().errors.texts.push_back(text); }
int error_list_count() { return the_registry().errors.count(); }
const std::string* error_list_get(int position) { return the_registry().errors.get(position); }
void error_list_release() { the_registry().errors.texts.clear(); }
