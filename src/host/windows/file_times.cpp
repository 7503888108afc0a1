#include "host/windows/file_times.h"

namespace {

constexpr long long ticks_per_second = 10000000;
constexpr long long seconds_from_1601_to_1970 = 11644473600LL;

}  // namespace

std::time_t time_from_file_time(const FILETIME& file_time) {
  ULARGE_INTEGER ticks;
  ticks.LowPart = file_time.dwLowDateTime;
  ticks.HighPart = file_time.dwHighDateTime;
  return static_cast<std::time_t>(static_cast<long long>(ticks.QuadPart / ticks_per_second) -
                                  seconds_from_1601_to_1970);
}

FILETIME file_time_from_time(std::time_t time) {
  ULARGE_INTEGER ticks;
  ticks.QuadPart = static_cast<ULONGLONG>((static_cast<long long>(time) + seconds_from_1601_to_1970) *
                                          ticks_per_second);
  FILETIME file_time;
  file_time.dwLowDateTime = ticks.LowPart;
  file_time.dwHighDateTime = ticks.HighPart;
  return file_time;
}

host_entry_status status_from_attributes(DWORD attributes, uint64_t size, const FILETIME& creation,
                                         const FILETIME& last_write) {
  host_entry_status status;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    status.kind = host_entry_kind::folder;
  else if (attributes & FILE_ATTRIBUTE_DEVICE)
    status.kind = host_entry_kind::other;
  else
    status.kind = host_entry_kind::regular_file;
  status.size = size;
  status.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  status.last_write = time_from_file_time(last_write);
  // A file system without creation times gives zero.
  bool has_creation = creation.dwLowDateTime != 0 || creation.dwHighDateTime != 0;
  status.creation = has_creation ? time_from_file_time(creation) : status.last_write;
  return status;
}
