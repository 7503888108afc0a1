// Whole-file access to the host file system. Nothing here prints: every
// operation reports failure by its result and the caller says what went wrong.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/host_file.h"

using byte_buffer = std::vector<uint8_t>;

// The whole file, untranslated; empty optional when it cannot be read.
std::optional<byte_buffer> read_host_file(const std::string& path);

// A regular host file opened for reading: its size and times come from the
// open file itself, so adding a file opens and examines it once.
class host_file_reader {
 public:
  host_file_reader() = default;
  host_file_reader(const host_file_reader&) = delete;
  host_file_reader& operator=(const host_file_reader&) = delete;

  // false when the path names no regular file that can be opened for reading
  // (a folder, a device or a pipe could not be read whole).
  [[nodiscard]] bool open(const std::string& path);
  // After a failed open: true when nothing at all is at the path.
  bool missing() const { return missing_; }
  uint64_t size() const { return size_; }
  std::time_t last_write_time() const { return last_write_; }
  // The birth time where the host file system keeps one, else the last write.
  std::time_t creation_time() const { return creation_; }
  // The `size()` bytes the file had when opened; empty optional on a read error.
  std::optional<byte_buffer> read_all();

 private:
  host_file file_;
  bool missing_ = false;
  uint64_t size_ = 0;
  std::time_t last_write_ = 0;
  std::time_t creation_ = 0;
};

// The whole file with every CR LF pair turned into a single LF, on every host:
// text written on Windows reads the same on POSIX hosts and the other way round.
std::optional<byte_buffer> read_host_text_file(const std::string& path);

// Results of the two write operations.
inline constexpr int host_write_ok = 0;
inline constexpr int host_write_cannot_create = 1;
inline constexpr int host_write_short = 2;

// Replaces the file with `data`. A file that does not exist yet is created and
// written directly (and removed again if the write fails); over an existing one
// the bytes go to a temporary file in the same folder that is then renamed over
// it, so a failure never loses the old file. A file its owner may not write
// counts as read-only and is refused with 1. The temporary file is held under
// an exclusive lock until it is renamed, and temporary files that killed
// processes left in the folder are removed first (support/abandoned_temporaries.h).
[[nodiscard]] int write_host_file(const std::string& path, std::span<const uint8_t> data);

// The same, piece by piece, for contents too large or too sparse to hold whole:
// open, write the pieces at their offsets, finish with the file's length.
// Stretches never written read as zeros and are left as holes where the host's
// file system has them. An unfinished writer removes what it created.
class host_file_writer {
 public:
  host_file_writer() = default;
  ~host_file_writer();
  host_file_writer(const host_file_writer&) = delete;
  host_file_writer& operator=(const host_file_writer&) = delete;

  [[nodiscard]] int open(const std::string& path);  // host_write_ok or host_write_cannot_create
  // Asks finish to put the bytes on the disk before the file takes its name,
  // and the name after: a power cut then leaves the old file or the whole new one.
  void make_durable() { durable_ = true; }
  [[nodiscard]] bool write_at(uint64_t offset, std::span<const uint8_t> bytes);
  [[nodiscard]] int finish(uint64_t length);  // one of the three results

 private:
  void abandon();
  [[nodiscard]] bool create_held_temporary();

  std::string path_;
  std::string temporary_;  // empty when the file is written in place (a new file)
  host_file file_;
  // A second open of the temporary file that holds its lock: the lock outlives
  // the close of file_ and covers the rename.
  host_file holder_;
  uint64_t written_end_ = 0;
  bool durable_ = false;
};

// The same in the host's text mode: every LF written as CR LF on Windows,
// unchanged on POSIX hosts.
[[nodiscard]] int write_host_text_file(const std::string& path, std::span<const uint8_t> data);

// 0 when the folder was made, -1 otherwise.
int make_host_folder(const std::string& path);

// Makes every missing folder along `path`, the last component included.
// 0 when they all exist afterwards, non-zero otherwise.
[[nodiscard]] int make_host_folder_path(const std::string& path);

inline constexpr int host_file_visible = 1;
inline constexpr int host_file_hidden = 2;

// Sets (host_file_hidden) or clears (host_file_visible) the hidden flag where
// the host has one (Linux has none); any other mode changes nothing.
void set_host_file_hidden(const std::string& path, int mode);

bool host_path_is_folder(const std::string& path);
