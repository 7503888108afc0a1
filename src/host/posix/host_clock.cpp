// The present time and local time conversions on POSIX hosts (TZ decides the zone).
#include "host/host_clock.h"

std::time_t host_now() { return std::time(nullptr); }

std::optional<local_calendar_time> host_local_calendar(std::time_t time) {
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return std::nullopt;
  return local_calendar_time{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                             local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::optional<std::time_t> host_time_of_local_calendar(const local_calendar_time& calendar) {
  std::tm local{};
  local.tm_year = calendar.year - 1900;
  local.tm_mon = calendar.month - 1;
  local.tm_mday = calendar.day;
  local.tm_hour = calendar.hour;
  local.tm_min = calendar.minute;
  local.tm_sec = calendar.second;
  local.tm_isdst = -1;  // the zone's rule for that day decides
  std::time_t result = std::mktime(&local);
  if (result == static_cast<std::time_t>(-1)) return std::nullopt;
  return result;
}
