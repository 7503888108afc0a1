// Any bytes as a ".po" image: CREATEFOLDER of a path of two new folders inside
// one of its folders (or the volume directory).
#include "fuzz/fuzz_change.h"
#include "modify/folder_creation.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_session::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_change::run(
      data, size,
      [](prodos_image& image, const fuzz_change::choices& input) {
        create_folder(image, fuzz_change::path_of(image, fuzz_change::pick_folder(image, input, 0)) + "/New.Dir/Sub");
      },
      block_lists::marked);
  return 0;
}
