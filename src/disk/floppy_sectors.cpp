#include "disk/floppy_sectors.h"

#include <algorithm>

namespace {

constexpr int dos_of_prodos[floppy_sectors_per_track] = {0, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 15};
constexpr int physical_of_prodos[floppy_sectors_per_track] = {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15};

}  // namespace

int dos_sector_of_prodos_sector(int prodos_sector) { return dos_of_prodos[prodos_sector & 15]; }

int physical_sector_of_prodos_sector(int prodos_sector) { return physical_of_prodos[prodos_sector & 15]; }

int prodos_sector_of_physical_sector(int physical_sector) {
  // Even physical sectors hold logical 0-7, odd ones logical 8-15.
  int physical = physical_sector & 15;
  return physical % 2 == 0 ? physical / 2 : 8 + physical / 2;
}

size_t dos_order_offset(int block, int half) {
  int dos_sector = dos_sector_of_prodos_sector(prodos_sector_of_block(block, half));
  return static_cast<size_t>(floppy_track_of_block(block)) * floppy_track_bytes +
         static_cast<size_t>(dos_sector) * floppy_sector_size;
}

void dos_order_to_blocks(const uint8_t* dos_order, uint8_t* blocks) {
  for (int block = 0; block < floppy_block_count; ++block)
    for (int half = 0; half < 2; ++half)
      std::copy_n(dos_order + dos_order_offset(block, half), floppy_sector_size,
                  blocks + static_cast<size_t>(block) * 512 + half * floppy_sector_size);
}

void blocks_to_dos_order(const uint8_t* blocks, uint8_t* dos_order) {
  for (int block = 0; block < floppy_block_count; ++block)
    for (int half = 0; half < 2; ++half)
      std::copy_n(blocks + static_cast<size_t>(block) * 512 + half * floppy_sector_size, floppy_sector_size,
                  dos_order + dos_order_offset(block, half));
}
