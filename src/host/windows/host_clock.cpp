// The present time and local time conversions on Windows: the Win32 time zone
// conversions, with the rules that the zone had in the year of each date.
// Summer time in the US began in April until 2006 and in March since 2007: a
// conversion by the zone's present rules alone puts such a date an hour off,
// and off from what a POSIX host with the zone's history makes of it.
#include "host/host_clock.h"

#include <windows.h>

#include <map>

#include "host/windows/file_times.h"

namespace {

// The zone's rules for one year: from its dynamic time zone entry, which keeps
// the years its rules changed in. Nothing when Windows has no such entry (or
// the user has turned the adjustment off): the present rules then serve.
// Read once a year per process: each reading goes to the registry, and an
// extraction converts two dates a file, most of them in a few years.
const TIME_ZONE_INFORMATION* rules_for_year(int year) {
  static const std::optional<DYNAMIC_TIME_ZONE_INFORMATION> zone =
      []() -> std::optional<DYNAMIC_TIME_ZONE_INFORMATION> {
    DYNAMIC_TIME_ZONE_INFORMATION dynamic{};
    if (GetDynamicTimeZoneInformation(&dynamic) == TIME_ZONE_ID_INVALID) return std::nullopt;
    return dynamic;
  }();
  static std::map<int, std::optional<TIME_ZONE_INFORMATION>> by_year;
  if (!zone || year < 1601 || year > 30827) return nullptr;
  auto [found, is_new] = by_year.try_emplace(year);
  if (is_new) {
    TIME_ZONE_INFORMATION rules{};
    if (GetTimeZoneInformationForYear(static_cast<USHORT>(year), const_cast<DYNAMIC_TIME_ZONE_INFORMATION*>(&*zone),
                                      &rules))
      found->second = rules;
  }
  return found->second ? &*found->second : nullptr;
}

bool to_local(const SYSTEMTIME& utc, int rules_year, SYSTEMTIME& local) {
  return SystemTimeToTzSpecificLocalTime(rules_for_year(rules_year), &utc, &local) != 0;
}

}  // namespace

std::time_t host_now() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return time_from_file_time(now);
}

std::optional<local_calendar_time> host_local_calendar(std::time_t time) {
  FILETIME file_time = file_time_from_time(time);
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  if (!FileTimeToSystemTime(&file_time, &utc) || !to_local(utc, utc.wYear, local)) return std::nullopt;
  // Near the new year the local date may lie in the year before or after,
  // whose rules are the ones to use.
  if (local.wYear != utc.wYear && !to_local(utc, local.wYear, local)) return std::nullopt;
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
  if (!TzSpecificLocalTimeToSystemTime(rules_for_year(calendar.year), &local, &utc) ||
      !SystemTimeToFileTime(&utc, &file_time))
    return std::nullopt;
  return time_from_file_time(file_time);
}
