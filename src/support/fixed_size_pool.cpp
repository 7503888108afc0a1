#include "support/fixed_size_pool.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t large_piece = 2 * 1024 * 1024;
// The first pieces are small, from the heap: most volumes hold few entries, and
// a large page costs more to clear than the few small pages they need.
constexpr size_t small_pieces[] = {4 * 1024, 64 * 1024};

// A piece of `bytes` (a multiple of 2 MB) aligned on 2 MB, which the host may
// back with large pages; nullptr when the host has none to give.
void* map_large_piece(size_t bytes) {
#if defined(__linux__)
  void* raw = mmap(nullptr, bytes + large_piece, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  uintptr_t raw_start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t start = (raw_start + large_piece - 1) & ~static_cast<uintptr_t>(large_piece - 1);
  if (start > raw_start) munmap(raw, start - raw_start);
  uintptr_t tail = start + bytes;
  uintptr_t raw_end = raw_start + bytes + large_piece;
  if (raw_end > tail) munmap(reinterpret_cast<void*>(tail), raw_end - tail);
  madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(start);
#else
  return std::malloc(bytes);
#endif
}

}  // namespace

fixed_size_pool::fixed_size_pool(size_t object_size) {
  constexpr size_t alignment = alignof(std::max_align_t);
  slot_size_ = (object_size + alignment - 1) / alignment * alignment;
}

void fixed_size_pool::add_piece() {
  size_t bytes = pieces_ < std::size(small_pieces) ? small_pieces[pieces_] : large_piece;
  void* piece = bytes == large_piece ? map_large_piece(bytes) : std::malloc(bytes);
  if (piece == nullptr) throw std::bad_alloc();
  ++pieces_;
  next_ = static_cast<char*>(piece);
  end_ = next_ + bytes;
}

void* fixed_size_pool::allocate() {
#ifdef PRODISK_POOL_BYPASSED
  return ::operator new(slot_size_);
#else
  if (!free_slots_.empty()) {
    void* slot = free_slots_.back();
    free_slots_.pop_back();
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
  free_slots_.push_back(object);
#endif
}
