// The test program started again as a holder of an image's lock, so that a
// test can hold one from another process, and from the other build: under
// wine, prodisk_tests.exe holds it as prodisk.exe would.
//   prodisk_tests --hold-image-lock IMAGE shared|exclusive SIGNAL_FOLDER
// takes the lock as prodisk does (waiting for it), makes SIGNAL_FOLDER/locked,
// and lets go when SIGNAL_FOLDER/release appears, or after a minute at most.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

inline constexpr const char* lock_holder_word = "--hold-image-lock";

// When the program was started as a holder: holds, then gives main's result
// (0 when it held the lock, 1 when it could not). -1 when the program was
// started to run the tests.
int run_as_lock_holder(int argc, char** argv);

// The words that start a holder after the program's name.
std::vector<std::string> lock_holder_words(const std::string& image, bool exclusive,
                                           const std::filesystem::path& signal_folder);

}  // namespace test_support
