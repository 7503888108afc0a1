#include "extract/host_file_dates.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <optional>

#ifdef __APPLE__
#include <sys/attr.h>
#include <unistd.h>
#endif

#include "prodos/entry_decoding.h"
#include "prodos/name_rules.h"
#include "support/host_files.h"

namespace {

void pack_local_time(std::time_t time, uint16_t& date_word, uint16_t& time_word) {
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return;
  date_word = pack_prodos_date(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  time_word = pack_prodos_time(local.tm_min, local.tm_hour);
}

// The host time of a ProDOS date and time in local time, or nothing when they
// name no real moment (month 0 or above 12, day 0 or beyond the month's end,
// hour above 23, minute above 59).
std::optional<std::time_t> local_host_time(const prodos_date& date, const prodos_time& time) {
  if (!is_calendar_moment(date, time)) return std::nullopt;
  std::tm local{};
  local.tm_year = full_year(date.year) - 1900;
  local.tm_mon = date.month - 1;
  local.tm_mday = date.day;
  local.tm_hour = time.hour;
  local.tm_min = time.minute;
  local.tm_isdst = -1;  // the zone's rule for that day decides
  std::time_t result = std::mktime(&local);
  if (result == static_cast<std::time_t>(-1)) return std::nullopt;
  return result;
}

#ifdef __APPLE__
void set_creation_time(const std::string& path, std::time_t creation) {
  struct attrlist attributes {};
  attributes.bitmapcount = ATTR_BIT_MAP_COUNT;
  attributes.commonattr = ATTR_CMN_CRTIME;
  struct timespec birth {};
  birth.tv_sec = creation;
  setattrlist(path.c_str(), &attributes, &birth, sizeof birth, 0);
}
#endif

}  // namespace

void get_host_file_dates(const std::string& path, file_contents& contents) {
  host_file_reader file;
  if (!file.open(path)) return;
  set_dates_from_host_times(file.creation_time(), file.last_write_time(), contents);
}

void set_dates_from_host_times(std::time_t creation, std::time_t last_write, file_contents& contents) {
  pack_local_time(creation, contents.creation_date_word, contents.creation_time_word);
  pack_local_time(last_write, contents.modification_date_word, contents.modification_time_word);
}

void set_host_file_dates(const std::string& path, const file_descriptive_entry& entry) {
#ifdef __APPLE__
  if (std::optional<std::time_t> creation =
          local_host_time(entry.file_creation_date, entry.file_creation_time))
    set_creation_time(path, *creation);
#endif
  std::optional<std::time_t> last_write =
      local_host_time(entry.file_modification_date, entry.file_modification_time);
  if (!last_write) return;
  struct timespec times[2] {};
  times[0].tv_nsec = UTIME_OMIT;  // last access: left alone
  times[1].tv_sec = *last_write;
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}
