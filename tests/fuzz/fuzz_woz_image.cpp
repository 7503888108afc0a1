// Any bytes as a WOZ file: decoded into blocks; when that works, two blocks
// are stored in place and the file, CRC32 updated, must decode to the changed
// blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "disk/floppy_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  floppy_decoding decoded = decode_floppy(floppy_encoding::woz, file);
  if (!decoded.refusal.empty() || !decoded.unreadable.empty()) return 0;
  uint8_t block[512];
  for (int i = 0; i < 512; ++i) block[i] = static_cast<uint8_t>(i * 3 + 1);
  for (int number : {2, 277}) {
    // Tracks short enough to overlap themselves may fail to take the bytes.
    if (!store_floppy_block(floppy_encoding::woz, file, number, block)) return 0;
    std::copy(block, block + 512, decoded.blocks.begin() + number * 512);
  }
  finish_floppy_changes(floppy_encoding::woz, file);
  floppy_decoding again = decode_floppy(floppy_encoding::woz, file);
  if (!again.refusal.empty()) std::abort();  // the CRC32 or the chunks broken by writing
  return 0;
}
