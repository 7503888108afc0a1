// A fence around what extraction (or a change) writes. The extraction target is linked with
// -Wl,--wrap for every libc call through which the code can create, change or
// remove a host file (see CMakeLists.txt); while the fence is up, each such call
// whose path lies outside the fenced folder aborts before it happens, so that a
// name from a hostile image can neither escape nor touch the machine running
// the fuzzer. Calls that only read pass.
#pragma once

#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace write_guard {

// The paths (folders or single files) that calls may write while the fence is up.
inline std::vector<std::filesystem::path>& fenced_paths() {
  static std::vector<std::filesystem::path> paths;
  return paths;
}

inline void raise(const std::filesystem::path& path) { fenced_paths().push_back(path.lexically_normal()); }
inline void lower() { fenced_paths().clear(); }

// Relative paths are taken from the current folder; ".." is resolved in the text
// alone, which is exact because extraction makes no symbolic links.
inline bool inside(const std::string& normal, const std::string& fence) {
  return normal == fence || (normal.size() > fence.size() && normal.compare(0, fence.size(), fence) == 0 &&
                             (fence.back() == '/' || normal[fence.size()] == '/'));
}

inline bool inside_fence(int directory_fd, const char* path) {
  if (path == nullptr) return false;
  std::filesystem::path target(path);
  if (target.is_relative()) {
    if (directory_fd != AT_FDCWD) return false;  // extraction never writes relative to a descriptor
    target = std::filesystem::current_path() / target;
  }
  std::string normal = target.lexically_normal().string();
  for (const std::filesystem::path& fence : fenced_paths())
    if (inside(normal, fence.string())) return true;
  return false;
}

inline void check(const char* call, int directory_fd, const char* path) {
  if (fenced_paths().empty() || inside_fence(directory_fd, path)) return;
  std::fprintf(stderr, "write_guard: %s(\"%s\") lies outside %s\n", call, path ? path : "(null)",
               fenced_paths().front().c_str());
  std::abort();
}

inline bool open_writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }
inline bool fopen_writes(const char* mode) { return mode != nullptr && std::strpbrk(mode, "wa+") != nullptr; }

}  // namespace write_guard

// The wrapped calls; __real_X is the libc function itself.
extern "C" {
int __real_mkdir(const char* path, mode_t mode);
int __real_mkstemp(char* pattern);
int __real_rename(const char* from, const char* to);
int __real_unlink(const char* path);
int __real_rmdir(const char* path);
int __real_remove(const char* path);
int __real_utimensat(int directory_fd, const char* path, const struct timespec times[2], int flags);
int __real_chmod(const char* path, mode_t mode);
int __real_open(const char* path, int flags, ...);
int __real_creat(const char* path, mode_t mode);
FILE* __real_fopen(const char* path, const char* mode);

int __wrap_mkdir(const char* path, mode_t mode) {
  write_guard::check("mkdir", AT_FDCWD, path);
  return __real_mkdir(path, mode);
}
int __wrap_mkstemp(char* pattern) {
  write_guard::check("mkstemp", AT_FDCWD, pattern);
  return __real_mkstemp(pattern);
}
int __wrap_rename(const char* from, const char* to) {
  write_guard::check("rename", AT_FDCWD, from);
  write_guard::check("rename", AT_FDCWD, to);
  return __real_rename(from, to);
}
int __wrap_unlink(const char* path) {
  write_guard::check("unlink", AT_FDCWD, path);
  return __real_unlink(path);
}
int __wrap_rmdir(const char* path) {
  write_guard::check("rmdir", AT_FDCWD, path);
  return __real_rmdir(path);
}
int __wrap_remove(const char* path) {
  write_guard::check("remove", AT_FDCWD, path);
  return __real_remove(path);
}
int __wrap_utimensat(int directory_fd, const char* path, const struct timespec times[2], int flags) {
  write_guard::check("utimensat", directory_fd, path);
  return __real_utimensat(directory_fd, path, times, flags);
}
int __wrap_chmod(const char* path, mode_t mode) {
  write_guard::check("chmod", AT_FDCWD, path);
  return __real_chmod(path, mode);
}
int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  if (write_guard::open_writes(flags)) write_guard::check("open", AT_FDCWD, path);
  return __real_open(path, flags, mode);
}
int __wrap_creat(const char* path, mode_t mode) {
  write_guard::check("creat", AT_FDCWD, path);
  return __real_creat(path, mode);
}
FILE* __wrap_fopen(const char* path, const char* mode) {
  if (write_guard::fopen_writes(mode)) write_guard::check("fopen", AT_FDCWD, path);
  return __real_fopen(path, mode);
}
}
