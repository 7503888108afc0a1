// The lock that keeps two prodisk commands on one image from interleaving: a
// command that changes the image holds it exclusively from before the load to
// after the last write; a command that only reads shares it with other
// readers. It is the host's advisory lock on the image file itself, so it ends
// with the process however the process ends.
#pragma once

#include <memory>
#include <string>

#include "host/host_file.h"
#include "support/progress_listener.h"

class image_lock {
 public:
  // Waits until the image at `path` can be locked in `mode`; after two seconds
  // of waiting it tells `progress` so once, so that a wait has a visible cause
  // (the commands print it, but not in a JSON listing, whose standard output
  // is its document alone). nullptr
  // when the path names no file that can be opened (the load then reports the
  // path as it does for any missing image). On a file system that keeps no
  // locks the command goes on unlocked.
  static std::unique_ptr<image_lock> acquire(const std::string& path, host_lock_mode mode,
                                             const progress_listener& progress = {});

  image_lock(const image_lock&) = delete;
  image_lock& operator=(const image_lock&) = delete;

  // Changes the mode of the held lock, waiting as acquire does.
  void change_mode(host_lock_mode mode, const progress_listener& progress = {});

 private:
  image_lock(host_file file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}
  host_file file_;
  std::string path_;
};
