#include "host/host_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

std::FILE* take_standard_output() {
  std::fflush(stdout);
  int kept = dup(STDOUT_FILENO);
  if (kept < 0) return nullptr;
  std::FILE* stream = fdopen(kept, "wb");
  if (stream == nullptr) {
    close(kept);
    return nullptr;
  }
  int null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_device >= 0) {
    dup2(null_device, STDOUT_FILENO);
    close(null_device);
  }
  return stream;
}

void join_standard_output_to_error() {
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

std::optional<std::vector<uint8_t>> read_standard_input(size_t limit) {
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  for (;;) {
    ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    if (bytes.size() + static_cast<size_t>(got) > limit) return std::nullopt;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
}
