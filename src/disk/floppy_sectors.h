// Where the 280 blocks of a 5.25-inch ProDOS disk lie: 35 tracks of 16
// sectors of 256 bytes, each block two sectors of one track. Pure arithmetic,
// shared by the DOS-order, nibble and WOZ containers.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int floppy_tracks = 35;
inline constexpr int floppy_sectors_per_track = 16;
inline constexpr int floppy_sector_size = 256;
inline constexpr int floppy_block_count = 280;
inline constexpr size_t floppy_track_bytes = floppy_sectors_per_track * floppy_sector_size;
inline constexpr size_t floppy_image_bytes = floppy_tracks * floppy_track_bytes;  // 143,360
// The volume number that new disks carry in their address fields.
inline constexpr int floppy_volume_number = 254;

// The track of half `half` (0 or 1) of `block`, and its ProDOS logical sector.
inline int floppy_track_of_block(int block) { return block / 8; }
inline int prodos_sector_of_block(int block, int half) { return 2 * (block % 8) + half; }

// The DOS 3.3 sector of a track that holds ProDOS logical sector `prodos_sector`
// (the mapping is its own inverse).
int dos_sector_of_prodos_sector(int prodos_sector);

// The sector number written in the address field on the disk for ProDOS
// logical sector `prodos_sector`, and back.
int physical_sector_of_prodos_sector(int prodos_sector);
int prodos_sector_of_physical_sector(int physical_sector);

// Offset of half `half` of `block` in a 143,360-byte file in DOS 3.3 order.
size_t dos_order_offset(int block, int half);

// 143,360 bytes from DOS 3.3 order into ProDOS block order, and back.
void dos_order_to_blocks(const uint8_t* dos_order, uint8_t* blocks);
void blocks_to_dos_order(const uint8_t* blocks, uint8_t* dos_order);
