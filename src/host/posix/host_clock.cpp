// The present time and local time conversions on POSIX hosts (TZ decides the zone).
#include "host/host_clock.h"

#include <cstdlib>
#include <iterator>
#include <string>

std::time_t host_now() { return std::time(nullptr); }

std::optional<local_calendar_time> host_local_calendar(std::time_t time) {
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return std::nullopt;
  return local_calendar_time{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                             local.tm_hour,        local.tm_min,     local.tm_sec};
}

namespace {

// mktime reads the zone's file again on every call when TZ is unset, a few
// system calls each time, and extracting a volume converts two dates a file,
// most of them the same few. The last conversions are remembered, with the TZ
// they were made under.
struct remembered_conversion {
  std::string zone;
  bool zone_set = false;
  local_calendar_time calendar;
  std::optional<std::time_t> result;
};

bool same_moment(const local_calendar_time& a, const local_calendar_time& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

std::optional<std::time_t> convert_local_calendar(const local_calendar_time& calendar) {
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

}  // namespace

std::optional<std::time_t> host_time_of_local_calendar(const local_calendar_time& calendar) {
  static remembered_conversion remembered[4];
  static size_t next_slot = 0;
  const char* zone = std::getenv("TZ");
  for (const remembered_conversion& conversion : remembered) {
    bool same_zone = conversion.zone_set == (zone != nullptr) && (zone == nullptr || conversion.zone == zone);
    if (same_zone && conversion.result && same_moment(conversion.calendar, calendar)) return conversion.result;
  }
  std::optional<std::time_t> result = convert_local_calendar(calendar);
  remembered[next_slot] = {zone != nullptr ? zone : "", zone != nullptr, calendar, result};
  next_slot = (next_slot + 1) % std::size(remembered);
  return result;
}
