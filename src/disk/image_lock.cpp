#include "disk/image_lock.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto patience_before_telling = std::chrono::seconds(2);
constexpr auto retry_pause = std::chrono::milliseconds(20);
// A file replaced again and again under a waiting command (CREATEVOLUME renames
// a new image over the old one): it stops trying after this many.
constexpr int most_replacements = 100;

void wait_for_lock(host_file& file, host_lock_mode mode, const std::string& path, const progress_listener& progress) {
  auto start = std::chrono::steady_clock::now();
  bool told = false;
  while (file.try_lock(mode) == host_lock_result::busy) {
    if (!told && std::chrono::steady_clock::now() - start >= patience_before_telling) {
      told = true;
      if (progress) progress("  - Waiting for another command on '" + path + "'...\n");
    }
    std::this_thread::sleep_for(retry_pause);
  }
}

}  // namespace

std::unique_ptr<image_lock> image_lock::acquire(const std::string& path, host_lock_mode mode,
                                                const progress_listener& progress) {
  for (int attempt = 0; attempt < most_replacements; ++attempt) {
    host_file file;
    if (!file.open(path, host_open_mode::lock)) return nullptr;
    wait_for_lock(file, mode, path, progress);
    // The lock is on the file that was at the path when it was opened; a
    // command that replaced the image meanwhile leaves it on the old one.
    if (file.is_file_at(path)) return std::unique_ptr<image_lock>(new image_lock(std::move(file), path));
  }
  return nullptr;
}

void image_lock::change_mode(host_lock_mode mode, const progress_listener& progress) {
  wait_for_lock(file_, mode, path_, progress);
}
