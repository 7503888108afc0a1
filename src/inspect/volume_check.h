// CHECKVOLUME: which object owns every block, and which blocks are claimed twice
// or disagree with the volume bitmap.
#pragma once

#include <cstddef>
#include <string>

#include "prodos/block_usage.h"

struct prodos_image;
struct file_descriptive_entry;
class json_writer;

// A block's owner (block_usage::owner_of) as the check words it: "Free",
// "Boot", "Volume", "Bitmap", "File;<path>", "Folder;<path>", or "Unknown" for
// any other kind.
std::string describe_block_owner(const prodos_image& image, block_use owner, const file_descriptive_entry* entry);

// The kinds of inconsistency, each with a stable upper-case code in JSON:
// DUPLICATE  a block claimed by an object although another already owns it
// OUTSIDE    a block claimed by an object that lies beyond the end of the volume
// UNMARKED   a block that an object owns but the bitmap marks free
// LEAKED     a block that the bitmap marks in use but no object owns
// TRUNCATED  the volume header counts more blocks than the image holds
// NO_BLOCK_COUNT  the volume header counts 0 blocks
enum class finding_code { duplicate, outside, unmarked, leaked, truncated, no_block_count };
inline constexpr size_t finding_code_count = 6;
const char* finding_code_name(finding_code code);

// Takes the owner of every block from the image's block usage, then reports: the six lists only when
// verbose, the inconsistencies always. With `json` the report goes there as
// the members "block_runs" (verbose only), "inconsistencies" and "summary" of
// a document the caller has opened, and nothing is printed. Returns the number
// of inconsistencies reported, either way. The image is not changed on disk.
int check_volume(prodos_image& image, int verbose, json_writer* json = nullptr);
