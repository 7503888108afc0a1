// Whether block 2 of an image holds a ProDOS volume directory header. Reading
// commands list whatever they find; a command that changes a volume checks this
// first, because ProDOS structures written over a DOS 3.3, Pascal, CP/M or HFS
// disk would destroy it.
#pragma once

struct prodos_image;

// True when the volume header has storage type $F, 39-byte entries, 13 entries
// per block and a bitmap that lies inside the image, after the volume
// directory's key block.
bool holds_prodos_volume(const prodos_image& image);

// 0 when the image holds a ProDOS volume; otherwise prints
// "  Error : Not a ProDOS volume : '%s'.\n" with the image path and returns 1.
int require_prodos_volume(const prodos_image& image);
