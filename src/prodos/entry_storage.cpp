// Where decoded entries live: one pool for the whole process. It is never
// destroyed, so entries released late in the program's exit still have it.
#include <new>

#include "prodos/entry_decoding.h"

#include "prodos/entry.h"
#include "support/fixed_size_pool.h"

namespace {

fixed_size_pool& entry_pool() {
  static fixed_size_pool* pool = new fixed_size_pool(sizeof(file_descriptive_entry));
  return *pool;
}

}  // namespace

void* file_descriptive_entry::operator new(size_t size) {
  if (size != sizeof(file_descriptive_entry)) return ::operator new(size);
  return entry_pool().allocate();
}

void file_descriptive_entry::operator delete(void* entry, size_t size) {
  if (size != sizeof(file_descriptive_entry)) {
    ::operator delete(entry);
    return;
  }
  entry_pool().release(entry);
}

std::string file_descriptive_entry::file_name_case() const { return apply_name_case(file_name.str(), lowercase); }

const std::vector<file_descriptive_entry*>& file_descriptive_entry::child_files() const {
  static const std::vector<file_descriptive_entry*> none;
  return children_.get() != nullptr ? children_.get()->files : none;
}

const std::vector<file_descriptive_entry*>& file_descriptive_entry::child_folders() const {
  static const std::vector<file_descriptive_entry*> none;
  return children_.get() != nullptr ? children_.get()->folders : none;
}
