// Pages straight from mmap on POSIX hosts.
#include "host/host_memory.h"

#include <sys/mman.h>

#include <cstdint>

void* host_zero_pages(size_t bytes) {
  // Mapped directly: calloc may take a large table from memory the process
  // already used and clear it byte by byte.
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : memory;
}

void host_release_zero_pages(void* pages, size_t bytes) { munmap(pages, bytes); }

void* host_large_piece(size_t bytes, size_t alignment) {
  // Maps one alignment more than asked and gives back what lies outside the
  // aligned piece.
  void* raw = mmap(nullptr, bytes + alignment, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  uintptr_t raw_start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t start = (raw_start + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
  if (start > raw_start) munmap(raw, start - raw_start);
  uintptr_t tail = start + bytes;
  uintptr_t raw_end = raw_start + bytes + alignment;
  if (raw_end > tail) munmap(reinterpret_cast<void*>(tail), raw_end - tail);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(start);
}
