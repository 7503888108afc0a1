// Pages straight from VirtualAlloc on Windows, which gives them zeroed and
// commits them on first touch.
#include "host/host_memory.h"

#include <windows.h>

void* host_zero_pages(size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

void host_release_zero_pages(void* pages, size_t) { VirtualFree(pages, 0, MEM_RELEASE); }

void* host_large_piece(size_t bytes, size_t) {
  // Large pages need a privilege that a user seldom has; VirtualAlloc's own
  // 64 KB alignment serves the pool as well.
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}
