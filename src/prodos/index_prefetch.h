// Reading the blocks below a batch of freshly decoded entries before their
// block statistics are worked out: the key blocks of folders, saplings, trees
// and forked files, then the index blocks their master or key blocks name,
// each level in block order and in as few reads as pays (block_cache::prefetch).
// Entries of one directory name blocks all over the volume; reading them one
// entry at a time would cost a read per block, or a wide window per block.
#pragma once

#include <span>

#include "prodos/entry.h"

struct prodos_image;

// Prefetches what working out the entries' statistics will read, up to a
// bound on the bytes held; whatever lies beyond it is read when asked for.
// Nothing but the time it takes depends on it.
void prefetch_index_blocks(const prodos_image& image, std::span<file_descriptive_entry* const> entries);
