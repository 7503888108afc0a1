#include "support/lock_holder.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "host/host_file.h"

namespace test_support {

namespace {

constexpr auto longest_hold = std::chrono::seconds(60);
constexpr auto poll_pause = std::chrono::milliseconds(20);

// Polls `done` until it holds or the hold has lasted too long.
template <typename condition>
bool wait_until(condition done) {
  auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - start > longest_hold) return false;
    std::this_thread::sleep_for(poll_pause);
  }
  return true;
}

}  // namespace

int run_as_lock_holder(int argc, char** argv) {
  if (argc != 5 || std::string(argv[1]) != lock_holder_word) return -1;
  host_lock_mode mode = std::string(argv[3]) == "exclusive" ? host_lock_mode::exclusive : host_lock_mode::shared;
  std::filesystem::path signals = argv[4];
  host_file image;
  if (!image.open(argv[2], host_open_mode::lock)) return 1;
  if (!wait_until([&]() { return image.try_lock(mode) != host_lock_result::busy; })) return 1;
  std::ofstream(signals / "locked").put('1');
  wait_until([&]() { return std::filesystem::exists(signals / "release"); });
  return 0;
}

std::vector<std::string> lock_holder_words(const std::string& image, bool exclusive,
                                           const std::filesystem::path& signal_folder) {
  return {lock_holder_word, image, exclusive ? "exclusive" : "shared", signal_folder.string()};
}

}  // namespace test_support
