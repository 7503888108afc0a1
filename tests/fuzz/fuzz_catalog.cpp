// Any bytes as a ".po" image: load it and print the verbose catalog.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_session.h"
#include "inspect/catalog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_session::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (auto image = fuzz_session::load_input(data, size, block_lists::dropped)) print_catalog(*image, 1);
  registry_release_all();
  return 0;
}
