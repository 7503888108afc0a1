// Memory straight from the host's page allocator, for large tables that must
// start all zero and for the object pool's large pieces.
#pragma once

#include <cstddef>

// `bytes` of fresh zero pages, which cost nothing until first written; nullptr
// when the host has none to give. Released with host_release_zero_pages.
void* host_zero_pages(size_t bytes);
void host_release_zero_pages(void* pages, size_t bytes);

// A piece of `bytes` (a multiple of `alignment`, a power of two), which the
// host may back with large pages: aligned on `alignment` on POSIX hosts, on the
// host's own allocation unit on Windows. nullptr when the host has none to
// give. Kept until the process ends.
void* host_large_piece(size_t bytes, size_t alignment);
