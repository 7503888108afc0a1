#include "support/fixed_size_pool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>

#include "host/host_memory.h"

namespace {

constexpr size_t large_piece = 2 * 1024 * 1024;
// The first pieces are small, from the heap: most volumes hold few entries, and
// a large page costs more to clear than the few small pages they need.
constexpr size_t small_pieces[] = {4 * 1024, 64 * 1024};

}  // namespace

fixed_size_pool::fixed_size_pool(size_t object_size, size_t alignment) {
  alignment = std::max(alignment, alignof(void*));
  slot_size_ = (std::max(object_size, sizeof(void*)) + alignment - 1) / alignment * alignment;
}

void fixed_size_pool::add_piece() {
  size_t bytes = pieces_ < std::size(small_pieces) ? small_pieces[pieces_] : large_piece;
  void* piece = bytes == large_piece ? host_large_piece(bytes, large_piece) : std::malloc(bytes);
  if (piece == nullptr) throw std::bad_alloc();
  ++pieces_;
  next_ = static_cast<char*>(piece);
  end_ = next_ + bytes;
}

void* fixed_size_pool::allocate() {
#ifdef PRODISK_POOL_BYPASSED
  return ::operator new(slot_size_);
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
  ::operator delete(object);
#else
  *static_cast<void**>(object) = released_;
  released_ = object;
#endif
}
