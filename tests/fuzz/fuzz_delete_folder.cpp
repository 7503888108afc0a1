// Any bytes as a ".po" image: DELETEFOLDER of one of its folders.
#include "fuzz/fuzz_change.h"
#include "modify/delete.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_session::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_change::run(data, size, [](prodos_image& image, const fuzz_change::choices& input) {
    delete_folder(image, fuzz_change::path_of(image, fuzz_change::pick_folder(image, input, 0)));
  });
  return 0;
}
