#include "host/posix/stat_status.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

host_entry_kind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return host_entry_kind::regular_file;
  if (S_ISDIR(mode)) return host_entry_kind::folder;
  return host_entry_kind::other;
}

host_entry_status from_mode(mode_t mode) {
  host_entry_status status;
  status.kind = kind_of(mode);
  status.permissions = static_cast<uint32_t>(mode & 07777);
  status.read_only = (mode & S_IWUSR) == 0;
  return status;
}

#if defined(__linux__) && defined(STATX_BTIME)
// statx gives the birth time where the file system keeps one.
host_entry_status statx_status(int folder, const char* path, int flags) {
  struct statx info {};
  if (statx(folder, path, flags, STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &info) != 0)
    return {};
  host_entry_status status = from_mode(info.stx_mode);
  status.size = info.stx_size;
  status.last_write = static_cast<std::time_t>(info.stx_mtime.tv_sec);
  // Not every file system keeps a birth time.
  status.creation = (info.stx_mask & STATX_BTIME) ? static_cast<std::time_t>(info.stx_btime.tv_sec) : status.last_write;
  return status;
}
#else
host_entry_status stat_status(const struct stat& info) {
  host_entry_status status = from_mode(info.st_mode);
  status.size = static_cast<uint64_t>(info.st_size);
  status.last_write = info.st_mtime;
#ifdef __APPLE__
  status.creation = info.st_birthtimespec.tv_sec;
#else
  status.creation = status.last_write;
#endif
  return status;
}
#endif

}  // namespace

host_entry_status descriptor_status(int descriptor) {
#if defined(__linux__) && defined(STATX_BTIME)
  return statx_status(descriptor, "", AT_EMPTY_PATH);
#else
  struct stat info {};
  if (fstat(descriptor, &info) != 0) return {};
  return stat_status(info);
#endif
}

host_entry_status path_status(const std::string& path) {
#if defined(__linux__) && defined(STATX_BTIME)
  return statx_status(AT_FDCWD, path.c_str(), 0);
#else
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  return stat_status(info);
#endif
}
