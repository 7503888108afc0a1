#include "disk/image_file.h"

#include <algorithm>
#include <cstring>

namespace {

std::unique_ptr<image_file> open_regular_file(const std::string& path, host_open_mode mode, auto make) {
  host_file file;
  if (!file.open(path, mode)) return nullptr;
  host_entry_status status = file.status();
  if (status.kind != host_entry_kind::regular_file) return nullptr;
  return make(std::move(file), status.size);
}

}  // namespace

std::unique_ptr<image_file> image_file::open_for_reading(const std::string& path) {
  return open_regular_file(path, host_open_mode::read, [](host_file file, uint64_t size) {
    return std::unique_ptr<image_file>(new image_file(std::move(file), size));
  });
}

std::unique_ptr<image_file> image_file::open_for_update(const std::string& path) {
  return open_regular_file(path, host_open_mode::update, [](host_file file, uint64_t size) {
    return std::unique_ptr<image_file>(new image_file(std::move(file), size));
  });
}

std::string image_file::open_problem(const std::string& path) {
  switch (host_path_status(path).kind) {
    case host_entry_kind::folder: return "It is a folder, not an image file";
    case host_entry_kind::other: return "It is not a regular file";
    default: break;
  }
  host_file file;
  if (file.open(path, host_open_mode::read)) return "It could not be opened";  // it could a moment ago
  std::string text = file.failure_text();
  return text.empty() ? "It could not be opened" : text;
}

size_t image_file::read_at(uint64_t offset, uint8_t* destination, size_t length) const {
  if (length == 0) return 0;  // an empty buffer may have no address at all
  long long got = file_.read_at(offset, destination, length);
  // The end of the file or an error: the rest reads as zeros.
  size_t done = got > 0 ? static_cast<size_t>(got) : 0;
  std::memset(destination + done, 0, length - done);
  if (!overlay_.empty()) apply_overlay(offset, destination, length);
  return done;
}

void image_file::read_through(std::vector<image_change> changes) {
  std::sort(changes.begin(), changes.end(),
            [](const image_change& a, const image_change& b) { return a.offset < b.offset; });
  overlay_ = std::move(changes);
}

// A journal of a large deletion holds thousands of changes: the first that
// can reach the read is searched for, not every one looked at.
void image_file::apply_overlay(uint64_t offset, uint8_t* destination, size_t length) const {
  uint64_t end = offset + length;
  auto change = std::upper_bound(overlay_.begin(), overlay_.end(), offset,
                                 [](uint64_t at, const image_change& c) { return at < c.offset; });
  if (change != overlay_.begin()) --change;
  for (; change != overlay_.end() && change->offset < end; ++change) {
    uint64_t from = std::max(offset, change->offset);
    uint64_t to = std::min(end, change->offset + change->bytes.size());
    if (from >= to) continue;
    std::copy(change->bytes.begin() + static_cast<long>(from - change->offset),
              change->bytes.begin() + static_cast<long>(to - change->offset), destination + (from - offset));
  }
}

bool image_file::write_at(uint64_t offset, const uint8_t* source, size_t length) {
  return file_.write_at(offset, source, length);
}

bool image_file::close() { return file_.close(); }
