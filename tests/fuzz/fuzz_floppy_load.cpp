// Any bytes as a .do, .dsk, .nib, .woz or 2MG file (the first byte picks the
// kind; the rest is padded to the kind's size): loaded as the commands load
// it, listed, and for a ProDOS volume block 2 written back through the
// container's encoding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_session.h"
#include "inspect/catalog.h"
#include "prodos/volume_signature.h"

namespace {

struct kind {
  const char* extension;
  size_t padded_size;
  uint8_t padding;
};

constexpr kind kinds[] = {
    {".do", 143360, 0}, {".dsk", 143360, 0}, {".nib", 232960, 0xFF}, {".woz", 0, 0}, {".2mg", 64 + 143360, 0},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_session::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const kind& chosen = kinds[data[0] % (sizeof kinds / sizeof kinds[0])];
  std::vector<uint8_t> bytes(data + 1, data + size);
  if (bytes.size() < chosen.padded_size) bytes.resize(chosen.padded_size, chosen.padding);
  std::string path = (fuzz_session::the_scratch().folder / (std::string("input") + chosen.extension)).string();
  fuzz_session::write_file(path, bytes);
  if (auto image = load_image(path).value_or(nullptr)) {
    print_catalog(*image, 1);
    if (holds_prodos_volume(*image)) {
      write_block(*image, 2, block_view(*image, 2).data());
      (void)write_image(*image);
    }
  }
  return 0;
}
