// The present time and local time conversions on Windows: the Win32 time zone
// conversions, so that summer time follows the system's rules for each date.
#include "host/host_clock.h"

#include <windows.h>

#include "host/windows/file_times.h"

std::time_t host_now() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return time_from_file_time(now);
}

std::optional<local_calendar_time> host_local_calendar(std::time_t time) {
  FILETIME file_time = file_time_from_time(time);
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  if (!FileTimeToSystemTime(&file_time, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return std::nullopt;
  return local_calendar_time{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

std::optional<std::time_t> host_time_of_local_calendar(const local_calendar_time& calendar) {
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(calendar.year);
  local.wMonth = static_cast<WORD>(calendar.month);
  local.wDay = static_cast<WORD>(calendar.day);
  local.wHour = static_cast<WORD>(calendar.hour);
  local.wMinute = static_cast<WORD>(calendar.minute);
  local.wSecond = static_cast<WORD>(calendar.second);
  SYSTEMTIME utc{};
  FILETIME file_time{};
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) || !SystemTimeToFileTime(&utc, &file_time))
    return std::nullopt;
  return time_from_file_time(file_time);
}
