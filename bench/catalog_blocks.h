// The blocks that a listing of a volume cannot do without, found by a reading
// of the image of the bench's own: every block of every directory chain, and
// every index block of every file, the one place where a file's holes are
// counted. Reading these blocks and nothing else is the floor under CATALOG's
// reads; the bench times that floor as a process of its own (read_floor.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Block numbers in ascending order, each once. The image is a bare ProDOS-order
// volume (".po"); chains are followed while they stay in the image and visit
// no block twice.
std::vector<uint16_t> catalog_read_set(const std::string& image);

}  // namespace bench
