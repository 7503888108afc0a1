// Win32 FILETIME (100 ns units since 1601 UTC) and host times (seconds since
// 1970 UTC).
#pragma once

#include <windows.h>

#include <ctime>

#include "host/host_entries.h"

std::time_t time_from_file_time(const FILETIME& file_time);
FILETIME file_time_from_time(std::time_t time);

// The status that a file's attributes, size and times make.
host_entry_status status_from_attributes(DWORD attributes, uint64_t size, const FILETIME& creation,
                                         const FILETIME& last_write);
