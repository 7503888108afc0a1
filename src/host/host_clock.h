// The present time and the host's local time zone: conversions between host
// times (seconds since 1970 UTC) and calendar dates and clock times in the
// host's local time, with the host's rules for summer time.
#pragma once

#include <ctime>
#include <optional>

struct local_calendar_time {
  int year = 0;    // e.g. 1987
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  int second = 0;  // 0 to 59
};

std::time_t host_now();

// Empty when the host cannot convert the time.
std::optional<local_calendar_time> host_local_calendar(std::time_t time);

// The host time of a local calendar date and clock time; the zone's rule for
// that day decides whether summer time applies. Empty when the host cannot
// convert it. The fields are expected in range.
std::optional<std::time_t> host_time_of_local_calendar(const local_calendar_time& local);
