#include "host/host_streams.h"

#include <fcntl.h>
#include <io.h>

std::FILE* take_standard_output() {
  std::fflush(stdout);
  int kept = _dup(_fileno(stdout));
  if (kept < 0) return nullptr;
  _setmode(kept, _O_BINARY);
  std::FILE* stream = _fdopen(kept, "wb");
  if (stream == nullptr) {
    _close(kept);
    return nullptr;
  }
  int null_device = _open("NUL", _O_WRONLY);
  if (null_device >= 0) {
    _dup2(null_device, _fileno(stdout));
    _close(null_device);
  }
  return stream;
}

void join_standard_output_to_error() {
  std::fflush(stdout);
  _dup2(_fileno(stderr), _fileno(stdout));
}

std::optional<std::vector<uint8_t>> read_standard_input(size_t limit) {
  int input = _fileno(stdin);
  _setmode(input, _O_BINARY);
  std::vector<uint8_t> bytes;
  static char buffer[65536];
  for (;;) {
    int got = _read(input, buffer, sizeof buffer);
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    if (bytes.size() + static_cast<size_t>(got) > limit) return std::nullopt;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
}
