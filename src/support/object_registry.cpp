#include "support/object_registry.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Entries in registration order, held by their pool handles (4 bytes where an
// address takes 8: a hostile volume registers hundreds of thousands). The
// list owns them. Removal keeps the order of the others.
struct entry_list {
  std::vector<uint32_t> handles;

  entry_list() = default;
  entry_list(const entry_list&) = delete;
  entry_list& operator=(const entry_list&) = delete;
  ~entry_list() { clear(); }

  void add(std::unique_ptr<file_descriptive_entry> entry) {
    if (!entry) return;
    handles.push_back(entry_handle_of(entry.get()));
    entry.release();  // owned by the list from here
  }
  int count() const { return static_cast<int>(handles.size()); }
  file_descriptive_entry* get(int position) const {
    if (position < 1 || position > count()) return nullptr;
    return entry_at(handles[static_cast<size_t>(position - 1)]);
  }
  std::unique_ptr<file_descriptive_entry> remove(file_descriptive_entry* entry) {
    // An entry that is not the pool's has no handle, and so is not here.
    auto found = std::find(handles.begin(), handles.end(), entry_pool().handle_of(entry));
    if (found == handles.end()) return nullptr;
    handles.erase(found);
    return std::unique_ptr<file_descriptive_entry>(entry);
  }
  void release(std::vector<file_descriptive_entry*> doomed) {
    // Sorted addresses, not a hash set: a set node costs several times an address.
    std::sort(doomed.begin(), doomed.end());
    std::erase_if(handles, [&doomed](uint32_t held) {
      file_descriptive_entry* entry = entry_at(held);
      if (!std::binary_search(doomed.begin(), doomed.end(), entry)) return false;
      delete entry;
      return true;
    });
  }
  void clear() {
    for (uint32_t held : handles) delete entry_at(held);
    handles.clear();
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

void registry_init() {
  registry_release_all();
}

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
void file_list_release() { the_registry().files.clear(); }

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
void folder_list_release() { the_registry().folders.clear(); }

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
