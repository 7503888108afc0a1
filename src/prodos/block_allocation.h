// Claiming and releasing blocks of a loaded volume. The in-memory free map, the
// free block count and the volume bitmap on the volume always change together.
//
// A block is handed out only when the bitmap marks it free AND the image's
// block usage finds nothing that uses it (block_usage.h writes down what does).
// Candidates are the blocks below usable_block_end.
#pragma once

#include <cstdint>
#include <vector>

#include "support/status.h"
#include "support/zeroed_table.h"

struct prodos_image;

// Marks the blocks of the volume itself in a table with a slot per block: the
// boot blocks, the volume directory chain (each block once) and the bitmap.
void mark_volume_structures(const prodos_image& image, zeroed_table<uint8_t>& marks);

// The number of bitmap blocks from the header's bitmap_block: enough for the
// larger of the file's and the header's block count, since ProDOS reads as many
// as the header's count needs.
int volume_bitmap_block_count(const prodos_image& image);

// The first bitmap block that the header puts on a boot block or on the
// volume directory's chain, or -1 when there is none. Writing the bitmap there
// would overwrite the boot code or the volume's own entries.
int bitmap_block_on_volume_directory(const prodos_image& image);

// 1 when the block belongs to the volume directory (blocks 2-5, or its chain
// wherever it runs) or to the bitmap. No folder of the volume lives there.
bool is_volume_directory_or_bitmap(const prodos_image& image, int block);

// The end of the blocks that may be claimed: the image's block_count, or the
// header's total_blocks when that is above 0 and smaller (a 32 MB image holds
// 65,536 blocks but its volume only 65,535).
int usable_block_end(const prodos_image& image);

// Claims `count` blocks: the first run of `count` consecutive available blocks,
// or else the lowest `count` available blocks. Returns them in ascending order,
// their bitmap bits cleared and their blocks marked in use. On failure
// changes nothing and returns no_space with "  Error : Impossible to allocate
// %d blocks. No space left on image.\n". A count of 0 returns no block.
result<std::vector<int>> allocate_blocks(prodos_image& image, int count);

// Returns the listed blocks to the free space: bitmap bits set, free map and
// free count raised for each block that was not free yet, the in-use marks
// cleared. Block numbers outside the image are skipped.
void release_blocks(prodos_image& image, const std::vector<int>& blocks);

// Gives `count` consecutive blocks from `first`, all just claimed, their bytes.
// A block that was free and used by nothing when the volume was loaded (never
// released by this run) is written ahead when the command allows it
// (allow_write_ahead): until the entry and the bitmap that reach it are
// written, nothing on the volume leads to it, so writing it early risks nothing
// and spares holding a whole file in memory. Other blocks go through write_block.
void write_claimed_blocks(prodos_image& image, int first, int count, const uint8_t* source);

// 1 when allocation would hand this block out now.
bool block_available(prodos_image& image, int block);
