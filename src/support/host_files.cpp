#include "support/host_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "support/host_path.h"

namespace {

struct file_closer {
  void operator()(FILE* file) const { std::fclose(file); }
};
using file_handle = std::unique_ptr<FILE, file_closer>;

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

mode_t mode_for_new_file() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool write_all(int fd, std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t written = ::write(fd, data.data() + done, data.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

std::optional<byte_buffer> read_host_file(const std::string& path) {
  file_handle file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  byte_buffer data(static_cast<size_t>(info.st_size));
  if (!data.empty() && std::fread(data.data(), 1, data.size(), file.get()) != data.size())
    return std::nullopt;
  return data;
}

std::optional<byte_buffer> read_host_text_file(const std::string& path) {
  auto raw = read_host_file(path);
  if (!raw) return std::nullopt;
  return crlf_to_lf(*raw);
}

int write_host_file(const std::string& path, std::span<const uint8_t> data) {
  set_host_file_hidden(path, host_file_visible);
  mode_t mode = mode_for_new_file();
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode) || is_read_only(existing)) return host_write_cannot_create;
    mode = existing.st_mode & 07777;
  }
  std::string temporary = path.substr(0, host_name_start(path)) + ".prodisk-XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return host_write_cannot_create;
  bool written = write_all(fd, data) && fchmod(fd, mode) == 0;
  written = (close(fd) == 0) && written;
  if (!written) {
    unlink(temporary.c_str());
    return host_write_short;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return host_write_cannot_create;
  }
  return host_write_ok;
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
