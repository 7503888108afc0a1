// Any bytes as a ".po" image: RENAMEFOLDER of one of its folders, to a new name
// or to the name of another of its folders.
#include "fuzz/fuzz_change.h"
#include "modify/rename.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_session::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_change::run(data, size, [](prodos_image& image, const fuzz_change::choices& input) {
    file_descriptive_entry* folder = fuzz_change::pick_folder(image, input, 0);
    file_descriptive_entry* other = fuzz_change::pick_folder(image, input, 1);
    std::string name = input.byte(2) % 2 && other != nullptr ? other->file_name_case() : "Renamed.Dir";
    rename_folder(image, fuzz_change::path_of(image, folder), name);
  });
  return 0;
}
