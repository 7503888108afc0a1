// Any bytes as a ".po" image: MOVEFOLDER of one of its folders into another,
// into the volume directory, or into a path that does not exist yet.
#include "fuzz/fuzz_change.h"
#include "modify/move.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_session::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_change::run(data, size, [](prodos_image& image, const fuzz_change::choices& input) {
    file_descriptive_entry* folder = fuzz_change::pick_folder(image, input, 0);
    std::string target = fuzz_change::path_of(image, fuzz_change::pick_folder(image, input, 1));
    if (input.byte(2) % 4 == 3) target += "/NEW.PLACE";
    move_folder(image, fuzz_change::path_of(image, folder), target);
  });
  return 0;
}
