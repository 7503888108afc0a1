#include "support/fixed_size_pool.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>

#include "host/host_memory.h"

namespace {

constexpr size_t large_piece = 2 * 1024 * 1024;
// The first pieces are smaller, from the heap: most volumes hold few entries,
// and a large page costs more to clear than the small pages they need (a
// volume of a few thousand files fills a few hundred kilobytes).
constexpr size_t small_pieces[] = {4 * 1024, 64 * 1024, 256 * 1024};

}  // namespace

fixed_size_pool::fixed_size_pool(size_t object_size, size_t alignment) {
  alignment = std::max(alignment, alignof(void*));
  slot_size_ = (std::max(object_size, sizeof(void*)) + alignment - 1) / alignment * alignment;
  while ((size_t{1} << slot_bits_) < large_piece / slot_size_ + 1) ++slot_bits_;
  slot_mask_ = (1u << slot_bits_) - 1;
  if (std::has_single_bit(slot_size_)) slot_shift_ = std::countr_zero(slot_size_);
}

void fixed_size_pool::add_piece() {
  if (pieces_.size() >= (no_handle >> slot_bits_)) throw std::bad_alloc();  // no numbers left
  size_t bytes = pieces_.size() < std::size(small_pieces) ? small_pieces[pieces_.size()] : large_piece;
  void* piece = bytes == large_piece ? host_large_piece(bytes, large_piece) : std::malloc(bytes);
  if (piece == nullptr) throw std::bad_alloc();
  next_ = static_cast<char*>(piece);
  end_ = next_ + bytes;
  pieces_.push_back({next_, end_});
  auto starts_after = std::upper_bound(pieces_by_start_.begin(), pieces_by_start_.end(),
                                       reinterpret_cast<uintptr_t>(next_), [this](uintptr_t start, uint32_t number) {
                                         return start < reinterpret_cast<uintptr_t>(pieces_[number].start);
                                       });
  pieces_by_start_.insert(starts_after, static_cast<uint32_t>(pieces_.size() - 1));
}

void* fixed_size_pool::allocate() {
#ifdef PRODISK_POOL_BYPASSED
  void* object = ::operator new(slot_size_);
  uint32_t handle;
  if (bypassed_free_.empty()) {
    handle = static_cast<uint32_t>(bypassed_.size());
    bypassed_.push_back(object);
  } else {
    handle = bypassed_free_.back();
    bypassed_free_.pop_back();
    bypassed_[handle] = object;
  }
  bypassed_handles_[object] = handle;
  return object;
#else
  if (released_ != nullptr) {
    void* slot = released_;
    released_ = *static_cast<void**>(slot);
    return slot;
  }
  if (static_cast<size_t>(end_ - next_) < slot_size_) add_piece();
  void* slot = next_;
  next_ += slot_size_;
  return slot;
#endif
}

void fixed_size_pool::release(void* object) {
  if (object == nullptr) return;
#ifdef PRODISK_POOL_BYPASSED
  auto found = bypassed_handles_.find(object);
  if (found != bypassed_handles_.end()) {
    bypassed_free_.push_back(found->second);
    bypassed_handles_.erase(found);
  }
  ::operator delete(object);
#else
  *static_cast<void**>(object) = released_;
  released_ = object;
#endif
}

uint32_t fixed_size_pool::handle_of(const void* object) const {
#ifdef PRODISK_POOL_BYPASSED
  auto found = bypassed_handles_.find(object);
  return found == bypassed_handles_.end() ? no_handle : found->second;
#else
  // Addresses compared as integers: the pieces are separate allocations.
  const uintptr_t address = reinterpret_cast<uintptr_t>(object);
  auto start_of = [this](uint32_t number) { return reinterpret_cast<uintptr_t>(pieces_[number].start); };
  auto end_of = [this](uint32_t number) { return reinterpret_cast<uintptr_t>(pieces_[number].end); };
  if (pieces_.empty()) return no_handle;
  // Most lookups are of the slots handed out last, in the newest piece.
  uint32_t number = static_cast<uint32_t>(pieces_.size() - 1);
  if (address < start_of(number) || address >= end_of(number)) {
    auto after = std::upper_bound(pieces_by_start_.begin(), pieces_by_start_.end(), address,
                                  [&](uintptr_t at, uint32_t piece_number) { return at < start_of(piece_number); });
    if (after == pieces_by_start_.begin()) return no_handle;
    number = *(after - 1);
    if (address >= end_of(number)) return no_handle;
  }
  uintptr_t offset = address - start_of(number);
  // A handle is looked up for every entry made, listed and claimed: a shift,
  // where the slot size allows, spares a division each time.
  uintptr_t slot = slot_shift_ >= 0 ? offset >> slot_shift_ : offset / slot_size_;
  if (slot * slot_size_ != offset) return no_handle;  // inside a slot
  return number << slot_bits_ | static_cast<uint32_t>(slot);
#endif
}
