// Storage for many objects of one size that come and go: a volume can hold
// hundreds of thousands of entries of a few hundred bytes each. Once a few
// hundred are taken, the pool takes memory in 2 MB pieces that the host may
// back with large pages: on a virtual machine the first touch of every 4 KB
// page costs a fault that dominated listing a big volume. Released objects are
// reused; the memory itself stays with the pool. A released slot holds the
// address of the next one released before it, so that releasing a whole tree
// of entries takes no memory of its own.
//
// A slot handed out has a 32-bit handle as well as its address: tables that
// refer to hundreds of thousands of objects hold handles, half the room of
// addresses.
//
// Builds with AddressSanitizer allocate each object on its own, so that the
// sanitizer still sees every use after release.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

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

  static constexpr uint32_t no_handle = UINT32_MAX;
  // The handle of a slot handed out; no_handle for memory that is not the pool's.
  uint32_t handle_of(const void* object) const;
  // The slot of a handle that handle_of gave.
  void* object_at(uint32_t handle) const {
#ifdef PRODISK_POOL_BYPASSED
    return bypassed_[handle];
#else
    return pieces_[handle >> slot_bits_].start + (handle & slot_mask_) * slot_size_;
#endif
  }

 private:
  struct piece_bounds {
    char* start;
    char* end;
  };

  void add_piece();

  size_t slot_size_;
  int slot_shift_ = -1;  // log2 of slot_size_ when it is a power of two
  // A handle is a piece's number, then a slot's number within it in the low
  // bits: as many as the largest piece's slots need.
  int slot_bits_ = 0;
  uint32_t slot_mask_ = 0;
  void* released_ = nullptr;  // the last slot released, heading the chain of them
  char* next_ = nullptr;      // the unused rest of the newest piece
  char* end_ = nullptr;
  std::vector<piece_bounds> pieces_;       // by number
  std::vector<uint32_t> pieces_by_start_;  // numbers, by start address
#ifdef PRODISK_POOL_BYPASSED
  // Each object is a slot of its own; a handle is its place here.
  std::vector<void*> bypassed_;
  std::vector<uint32_t> bypassed_free_;
  std::unordered_map<const void*, uint32_t> bypassed_handles_;
#endif
};
