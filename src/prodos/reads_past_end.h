// Whether reading a file's blocks went past the end of the image: a
// truncated copy of a disk names blocks it lacks, which read as zeros, and a
// copy of such a file is not the file on the disk.
#pragma once

#include <cstdint>

#include "prodos/entry.h"
#include "support/status.h"

struct prodos_image;

// Damaged, with "  Error : File '<path>' lies partly beyond the end of the
// image : <n> block(s) read as zeros.", when reads since the image's
// blocks_read_past_end was `reads_before` went past the end; else success.
status reads_past_end_since(const prodos_image& image, const file_descriptive_entry& file, int64_t reads_before);
