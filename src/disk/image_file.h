// The image file as the container sees it: positioned reads and writes of byte
// ranges. This is the only place where the volume model touches a host file,
// through the host layer's host_file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/host_file.h"

// Bytes that a command puts at an offset of the image file.
struct image_change {
  uint64_t offset = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const image_change&) const = default;
};

class image_file {
 public:
  // nullptr when the path names no regular file that can be opened.
  static std::unique_ptr<image_file> open_for_reading(const std::string& path);
  // Opens an existing file for writing in place, without truncating it.
  static std::unique_ptr<image_file> open_for_update(const std::string& path);
  // After a failed open: why the path cannot be read as an image, in words
  // for a message ("it is a folder", or the host's reason), without a period.
  static std::string open_problem(const std::string& path);

  image_file(const image_file&) = delete;
  image_file& operator=(const image_file&) = delete;

  // The file's size when it was opened.
  uint64_t size() const { return size_; }

  // Reads `length` bytes at `offset`. Whatever lies past the file's present end
  // (the file may have shrunk since it was opened) or cannot be read comes back
  // as zeros. Returns the number of bytes that came from the file.
  size_t read_at(uint64_t offset, uint8_t* destination, size_t length) const;

  // From now on, reads give these bytes where they lie instead of the file's:
  // the changes of a journal that could not be written into the image. The
  // changes do not overlap.
  void read_through(std::vector<image_change> changes);

  // Writes all `length` bytes at `offset`; false when they could not all be written.
  [[nodiscard]] bool write_at(uint64_t offset, const uint8_t* source, size_t length);

  // Puts every byte written so far on the disk; false when it could not.
  [[nodiscard]] bool sync() { return file_.sync(); }

  // Closes the file; false when the host reports a failure (a late write error).
  [[nodiscard]] bool close();

 private:
  image_file(host_file file, uint64_t size) : file_(std::move(file)), size_(size) {}
  void apply_overlay(uint64_t offset, uint8_t* destination, size_t length) const;

  host_file file_;
  uint64_t size_;
  std::vector<image_change> overlay_;  // sorted by offset
};
