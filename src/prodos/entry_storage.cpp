// Where decoded entries live: one pool for the whole process (entry.h), and
// beside it the table of the extras a few of them have. Neither is ever
// destroyed, so entries released late in the program's exit still have them.
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "prodos/block_maps.h"
#include "prodos/entry_decoding.h"

#include "prodos/entry.h"
#include "support/fixed_size_pool.h"

namespace {

// Keyed by the address of each holder, which is unique to its entry.
using extras_table = std::unordered_map<const entry_extras_holder*, std::unique_ptr<entry_extras>>;

extras_table& entry_extras_table() {
  static extras_table* table = new extras_table();
  return *table;
}

}  // namespace

entry_extras_holder::entry_extras_holder(const entry_extras_holder& other) {
  if (const entry_extras* theirs = other.get()) made() = *theirs;
}

entry_extras_holder& entry_extras_holder::operator=(const entry_extras_holder& other) {
  if (this == &other) return *this;
  if (const entry_extras* theirs = other.get()) {
    made() = *theirs;
  } else {
    entry_extras_table().erase(this);
  }
  return *this;
}

// The moved extras are taken over, not copied: the table's node changes key.
entry_extras_holder::entry_extras_holder(entry_extras_holder&& other) noexcept { *this = std::move(other); }

entry_extras_holder& entry_extras_holder::operator=(entry_extras_holder&& other) noexcept {
  if (this == &other) return *this;
  extras_table& table = entry_extras_table();
  table.erase(this);
  extras_table::node_type theirs = table.extract(&other);
  if (!theirs.empty()) {
    theirs.key() = this;
    table.insert(std::move(theirs));
  }
  return *this;
}

entry_extras_holder::~entry_extras_holder() {
  extras_table& table = entry_extras_table();
  if (!table.empty()) table.erase(this);
}

const entry_extras* entry_extras_holder::get() const {
  const extras_table& table = entry_extras_table();
  if (table.empty()) return nullptr;
  auto found = table.find(this);
  return found == table.end() ? nullptr : found->second.get();
}

entry_extras& entry_extras_holder::made() {
  std::unique_ptr<entry_extras>& held = entry_extras_table()[this];
  if (!held) held = std::make_unique<entry_extras>();
  return *held;
}

uint32_t entry_handle_of(const file_descriptive_entry* entry) {
  uint32_t handle = entry_pool().handle_of(entry);
  if (handle == fixed_size_pool::no_handle) throw std::logic_error("only entries made with new have handles");
  return handle;
}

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

const entry_array& file_descriptive_entry::child_files() const {
  static const entry_array none;
  const entry_extras* extras = extras_.get();
  return extras != nullptr ? extras->files : none;
}

const entry_array& file_descriptive_entry::child_folders() const {
  static const entry_array none;
  const entry_extras* extras = extras_.get();
  return extras != nullptr ? extras->folders : none;
}

bool file_descriptive_entry::is_plain_file() const { return is_fork_storage(storage_type); }

forked_file_sizes file_descriptive_entry::forked_sizes() const {
  if (storage_type != storage_extended) return {};
  const entry_extras* extras = extras_.get();
  return extras != nullptr ? extras->forks : forked_file_sizes{};
}

int file_descriptive_entry::data_size() const { return is_plain_file() ? eof_location : forked_sizes().data_size; }

int file_descriptive_entry::resource_size() const { return forked_sizes().resource_size; }

int file_descriptive_entry::index_block() const {
  return is_plain_file() ? fork_index_count(storage_type, eof_location) : forked_sizes().index_block;
}

int file_descriptive_entry::data_block() const {
  return is_plain_file() ? blocks_used - index_block() : forked_sizes().data_block;
}

int file_descriptive_entry::resource_block() const { return forked_sizes().resource_block; }
