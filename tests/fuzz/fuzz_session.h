// What every fuzz target shares: a scratch folder made once per process, the
// input written there as a ".po" image and loaded afresh (each loaded image
// owns its entries), and a silenced standard output (the commands print a
// lot; formatting into /dev/null through a large buffer keeps the cost of a
// run low).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "prodos/image.h"

namespace fuzz_session {

struct scratch {
  std::filesystem::path folder;
  std::string image_path;
};

inline void remove_scratch();

inline const scratch& the_scratch() {
  static scratch instance = [] {
    scratch made;
    std::string pattern = (std::filesystem::temp_directory_path() / "prodisk-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    // The real path, so that checks on paths below it compare like with like.
    made.folder = std::filesystem::canonical(pattern);
    made.image_path = (made.folder / "input.po").string();
    return made;
  }();
  return instance;
}

inline void remove_scratch() {
  std::error_code ignored;
  std::filesystem::remove_all(the_scratch().folder, ignored);
}

// Once per process: the scratch folder, and standard output to /dev/null unless
// PRODISK_FUZZ_SHOW_OUTPUT is set (to see what a reproduced input prints).
inline void start() {
  the_scratch();
  std::atexit(remove_scratch);
  if (std::getenv("PRODISK_FUZZ_SHOW_OUTPUT") == nullptr) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  }
}

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) ||
      std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
}

inline void write_input(const uint8_t* data, size_t size) {
  write_file(the_scratch().image_path, std::vector<uint8_t>(data, data + size));
}

// The input loaded as an image; nullptr when the load refuses it. Loaded as
// the command under test loads it (see block_lists).
inline std::unique_ptr<prodos_image> load_input(const uint8_t* data, size_t size,
                                                block_lists lists = block_lists::kept) {
  write_input(data, size);
  return load_image(the_scratch().image_path, lists).value_or(nullptr);
}

}  // namespace fuzz_session
