#include "support/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "support/host_path.h"

namespace {

struct file_closer {
  void operator()(FILE* file) const { std::fclose(file); }
};
using stdio_file = std::unique_ptr<FILE, file_closer>;

byte_buffer crlf_to_lf(const byte_buffer& raw) {
  byte_buffer text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text.push_back(raw[i]);
  }
  return text;
}

byte_buffer lf_to_crlf(std::span<const uint8_t> text) {
  byte_buffer raw;
  raw.reserve(text.size() + text.size() / 16);
  for (uint8_t c : text) {
    if (c == '\n') raw.push_back('\r');
    raw.push_back(c);
  }
  return raw;
}

bool is_read_only(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

}  // namespace

std::optional<byte_buffer> read_host_file(const std::string& path) {
  stdio_file file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  byte_buffer data(static_cast<size_t>(info.st_size));
  if (!data.empty() && std::fread(data.data(), 1, data.size(), file.get()) != data.size())
    return std::nullopt;
  return data;
}

host_file_reader::~host_file_reader() {
  if (descriptor_ >= 0) close(descriptor_);
}

bool host_file_reader::open(const std::string& path) {
  if (descriptor_ >= 0) close(descriptor_);
  // Not blocking: opening a named pipe for reading would wait for a writer.
  descriptor_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  missing_ = descriptor_ < 0 && (errno == ENOENT || errno == ENOTDIR);
  if (descriptor_ < 0) return false;
#if defined(__linux__) && defined(STATX_BTIME)
  struct statx info {};
  bool regular = statx(descriptor_, "", AT_EMPTY_PATH, STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME,
                       &info) == 0 &&
                 S_ISREG(info.stx_mode);
  size_ = info.stx_size;
  last_write_ = static_cast<std::time_t>(info.stx_mtime.tv_sec);
  // Not every file system keeps a birth time.
  creation_ = (info.stx_mask & STATX_BTIME) ? static_cast<std::time_t>(info.stx_btime.tv_sec) : last_write_;
#else
  struct stat info {};
  bool regular = fstat(descriptor_, &info) == 0 && S_ISREG(info.st_mode);
  size_ = static_cast<uint64_t>(info.st_size);
  last_write_ = info.st_mtime;
#ifdef __APPLE__
  creation_ = info.st_birthtimespec.tv_sec;
#else
  creation_ = last_write_;
#endif
#endif
  if (!regular) {
    close(descriptor_);
    descriptor_ = -1;
  }
  return regular;
}

std::optional<byte_buffer> host_file_reader::read_all() {
  if (descriptor_ < 0) return std::nullopt;
  byte_buffer data(static_cast<size_t>(size_));
  size_t done = 0;
  while (done < data.size()) {
    ssize_t count = pread(descriptor_, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return std::nullopt;  // an error, or the file shrank meanwhile
    done += static_cast<size_t>(count);
  }
  return data;
}

std::optional<byte_buffer> read_host_text_file(const std::string& path) {
  auto raw = read_host_file(path);
  if (!raw) return std::nullopt;
  return crlf_to_lf(*raw);
}

host_file_writer::~host_file_writer() { abandon(); }

void host_file_writer::abandon() {
  if (descriptor_ < 0) return;
  close(descriptor_);
  descriptor_ = -1;
  unlink(temporary_.empty() ? path_.c_str() : temporary_.c_str());
}

int host_file_writer::open(const std::string& path) {
  abandon();
  path_ = path;
  temporary_.clear();
  written_end_ = 0;
  set_host_file_hidden(path, host_file_visible);
  // A new file is written where it belongs: there is nothing to lose.
  descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor_ >= 0) return host_write_ok;
  if (errno != EEXIST) return host_write_cannot_create;

  struct stat existing {};
  if (stat(path.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode) || is_read_only(existing))
    return host_write_cannot_create;
  temporary_ = path.substr(0, host_name_start(path)) + ".prodisk-XXXXXX";
  descriptor_ = mkstemp(temporary_.data());
  if (descriptor_ < 0) return host_write_cannot_create;
  if (fchmod(descriptor_, existing.st_mode & 07777) != 0) {
    abandon();
    return host_write_cannot_create;
  }
  return host_write_ok;
}

bool host_file_writer::write_at(uint64_t offset, std::span<const uint8_t> bytes) {
  if (descriptor_ < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = pwrite(descriptor_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  written_end_ = std::max(written_end_, offset + bytes.size());
  return true;
}

int host_file_writer::finish(uint64_t length) {
  if (descriptor_ < 0) return host_write_cannot_create;
  // Setting the length past the last piece written leaves the tail a hole.
  bool sized = written_end_ == length || ftruncate(descriptor_, static_cast<off_t>(length)) == 0;
  int closed = close(descriptor_);
  descriptor_ = -1;
  const std::string& written = temporary_.empty() ? path_ : temporary_;
  if (!sized || closed != 0) {
    unlink(written.c_str());
    return host_write_short;
  }
  if (!temporary_.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    unlink(temporary_.c_str());
    return host_write_cannot_create;
  }
  return host_write_ok;
}

int write_host_file(const std::string& path, std::span<const uint8_t> data) {
  host_file_writer writer;
  int opened = writer.open(path);
  if (opened != host_write_ok) return opened;
  if (!writer.write_at(0, data)) return host_write_short;  // the writer removes what it made
  return writer.finish(data.size());
}

int write_host_text_file(const std::string& path, std::span<const uint8_t> data) {
  byte_buffer raw = lf_to_crlf(data);
  return write_host_file(path, raw);
}

int make_host_folder(const std::string& path) { return mkdir(path.c_str(), 0777) == 0 ? 0 : -1; }

bool host_path_is_folder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int make_host_folder_path(const std::string& path) {
  // A leading separator names the root and is kept, so absolute paths stay absolute.
  std::string working;
  if (!path.empty() && is_host_separator(path.front())) working += host_separator;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !is_host_separator(path[end])) ++end;
    if (end > start) {
      working.append(path, start, end - start);
      if (!host_path_is_folder(working) && make_host_folder(working) != 0) return -1;
      working += host_separator;
    }
    start = end + 1;
  }
  return 0;
}

#ifdef __APPLE__
#include <sys/stat.h>
void set_host_file_hidden(const std::string& path, int mode) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return;
  if (mode == host_file_visible && (info.st_flags & UF_HIDDEN))
    chflags(path.c_str(), info.st_flags & ~UF_HIDDEN);
  if (mode == host_file_hidden && !(info.st_flags & UF_HIDDEN))
    chflags(path.c_str(), info.st_flags | UF_HIDDEN);
}
#else
void set_host_file_hidden(const std::string&, int) {
  // Linux file systems keep no hidden flag; a leading dot would change the name.
}
#endif
