// The system's messages on POSIX hosts, and the errno codes of the refusals a
// test may set.
#include "host/host_failure.h"

#include <cerrno>
#include <cstring>

#include "host/posix/refusal.h"

std::string host_system_message(int system_code) { return std::strerror(system_code); }

int refused_errno(bool writes_bytes) {
  switch (host_refusal_in_force()) {
    case host_refusal::full_disk: return writes_bytes ? ENOSPC : 0;
    case host_refusal::read_only_file_system: return EROFS;
    default: return 0;
  }
}

bool refuse_as_set(bool writes_bytes) {
  int code = refused_errno(writes_bytes);
  if (code == 0) return false;
  errno = code;
  host_note_failure(code);
  return true;
}
