// Where decoded entries live: one pool for the whole process. It is never
// destroyed, so entries released late in the program's exit still have it.
#include <new>

#include "prodos/block_maps.h"
#include "prodos/entry_decoding.h"

#include "prodos/entry.h"
#include "support/fixed_size_pool.h"

namespace {

fixed_size_pool& entry_pool() {
  static fixed_size_pool* pool = new fixed_size_pool(sizeof(file_descriptive_entry), alignof(file_descriptive_entry));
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
  return extras_.get() != nullptr ? extras_.get()->files : none;
}

const std::vector<file_descriptive_entry*>& file_descriptive_entry::child_folders() const {
  static const std::vector<file_descriptive_entry*> none;
  return extras_.get() != nullptr ? extras_.get()->folders : none;
}

bool file_descriptive_entry::is_plain_file() const { return is_fork_storage(storage_type); }

namespace {

forked_file_sizes forked_sizes(const file_descriptive_entry& entry, const entry_extras* extras) {
  return entry.storage_type == storage_extended && extras != nullptr ? extras->forks : forked_file_sizes{};
}

}  // namespace

int file_descriptive_entry::data_size() const {
  return is_plain_file() ? eof_location : forked_sizes(*this, extras_.get()).data_size;
}

int file_descriptive_entry::resource_size() const { return forked_sizes(*this, extras_.get()).resource_size; }

int file_descriptive_entry::index_block() const {
  return is_plain_file() ? fork_index_count(storage_type, eof_location) : forked_sizes(*this, extras_.get()).index_block;
}

int file_descriptive_entry::data_block() const {
  return is_plain_file() ? blocks_used - index_block() : forked_sizes(*this, extras_.get()).data_block;
}

int file_descriptive_entry::resource_block() const { return forked_sizes(*this, extras_.get()).resource_block; }
