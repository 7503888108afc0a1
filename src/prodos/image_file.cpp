#include "prodos/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::unique_ptr<image_file> open_regular_file(const std::string& path, int flags, auto make) {
  int descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    return nullptr;
  }
  return make(descriptor, static_cast<uint64_t>(info.st_size));
}

}  // namespace

std::unique_ptr<image_file> image_file::open_for_reading(const std::string& path) {
  return open_regular_file(path, O_RDONLY, [](int descriptor, uint64_t size) {
    return std::unique_ptr<image_file>(new image_file(descriptor, size));
  });
}

std::unique_ptr<image_file> image_file::open_for_update(const std::string& path) {
  return open_regular_file(path, O_RDWR, [](int descriptor, uint64_t size) {
    return std::unique_ptr<image_file>(new image_file(descriptor, size));
  });
}

image_file::~image_file() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

size_t image_file::read_at(uint64_t offset, uint8_t* destination, size_t length) const {
  size_t done = 0;
  while (done < length && descriptor_ >= 0) {
    ssize_t got = ::pread(descriptor_, destination + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // end of file or an error: the rest reads as zeros
    done += static_cast<size_t>(got);
  }
  std::memset(destination + done, 0, length - done);
  return done;
}

bool image_file::write_at(uint64_t offset, const uint8_t* source, size_t length) {
  size_t done = 0;
  while (done < length && descriptor_ >= 0) {
    ssize_t put = ::pwrite(descriptor_, source + done, length - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return done == length;
}

bool image_file::close() {
  if (descriptor_ < 0) return true;
  int result = ::close(descriptor_);
  descriptor_ = -1;
  return result == 0;
}
