// Storage for many objects of one size that come and go: a volume can hold
// hundreds of thousands of entries of a few hundred bytes each. Once a few
// hundred are taken, the pool takes memory in 2 MB pieces that the host may
// back with large pages: on a virtual machine the first touch of every 4 KB
// page costs a fault that dominated listing a big volume. Released objects are
// reused; the memory itself stays with the pool. A released slot holds the
// address of the next one released before it, so that releasing a whole tree
// of entries takes no memory of its own.
//
// Builds with AddressSanitizer allocate each object on its own, so that the
// sanitizer still sees every use after release.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define PRODISK_POOL_BYPASSED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PRODISK_POOL_BYPASSED 1
#endif
#endif

class fixed_size_pool {
 public:
#ifdef PRODISK_POOL_BYPASSED
  static constexpr bool reuses_slots = false;
#else
  static constexpr bool reuses_slots = true;
#endif

  // Slots are `object_size` rounded up to `alignment` (at least an address's).
  explicit fixed_size_pool(size_t object_size, size_t alignment = alignof(std::max_align_t));
  fixed_size_pool(const fixed_size_pool&) = delete;
  fixed_size_pool& operator=(const fixed_size_pool&) = delete;

  void* allocate();  // throws std::bad_alloc when memory runs out
  void release(void* object);

 private:
  void add_piece();

  size_t slot_size_;
  void* released_ = nullptr;  // the last slot released, heading the chain of them
  char* next_ = nullptr;  // the unused rest of the newest piece
  char* end_ = nullptr;
  size_t pieces_ = 0;
};
