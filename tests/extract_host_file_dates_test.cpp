// ProDOS dates carried by host file times, in local time, to the minute.
#include <gtest/gtest.h>

#include <ctime>

#include "exchange/host_file_dates.h"
#include "host/host_entries.h"
#include "prodos/name_rules.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

void set_last_write(const std::string& path, std::time_t time) {
  ASSERT_TRUE(host_set_file_times(path, std::nullopt, time));
}

std::time_t last_write(const std::string& path) {
  host_entry_status status = host_path_status(path);
  EXPECT_EQ(status.kind, host_entry_kind::regular_file);
  return status.last_write;
}

file_descriptive_entry entry_dated(int year_value, int month, int day, int hour, int minute) {
  file_descriptive_entry entry;
  entry.file_modification_date.year = year_value;
  entry.file_modification_date.month = month;
  entry.file_modification_date.day = day;
  entry.file_modification_time.hour = hour;
  entry.file_modification_time.minute = minute;
  entry.file_creation_date = entry.file_modification_date;
  entry.file_creation_time = entry.file_modification_time;
  return entry;
}

prodos_date_time packed_local(std::time_t time) {
  std::tm local = local_calendar(time);
  return {pack_prodos_date(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900),
          pack_prodos_time(local.tm_min, local.tm_hour)};
}

}  // namespace

TEST(GetHostFileDates, LastWriteTimeGivesModificationWordsWithoutSeconds) {
  temp_folder folder;
  std::string path = folder.file("file");
  std::time_t before = std::time(nullptr);  // the birth time cannot be earlier
  write_text(path, "x");
  set_last_write(path, local_time(2024, 3, 14, 13, 45, 59));
  file_contents contents;
  get_host_file_dates(path, contents);
  std::time_t after = std::time(nullptr);
  EXPECT_EQ(contents.modification_date_word, 0x306E);
  EXPECT_EQ(contents.modification_time_word, 0x0D2D);
  // The creation time is the birth time where the file system keeps one (just
  // now), otherwise the last-write time.
  prodos_date_time created{contents.creation_date_word, contents.creation_time_word};
  prodos_date_time now_before = packed_local(before);
  prodos_date_time now_after = packed_local(after);
  bool is_birth_time = (created.date_word == now_before.date_word && created.time_word == now_before.time_word) ||
                       (created.date_word == now_after.date_word && created.time_word == now_after.time_word);
  bool is_last_write = created.date_word == 0x306E && created.time_word == 0x0D2D;
  EXPECT_TRUE(is_birth_time || is_last_write);
}

TEST(GetHostFileDates, YearsAroundTheCenturyPackAsProdosStoresThem) {
  temp_folder folder;
  std::string path = folder.file("file");
  write_text(path, "x");
  struct year_case {
    int year;
    int month;
    uint16_t date_word;
  };
  const year_case cases[] = {{1999, 12, 0xC79F}, {2000, 1, 0xC83F}, {2001, 1, 0x023F}, {2069, 1, 0x8A3F}};
  for (const year_case& c : cases) {
    set_last_write(path, local_time(c.year, c.month, 31, 23, 59));
    file_contents contents;
    get_host_file_dates(path, contents);
    EXPECT_EQ(contents.modification_date_word, c.date_word) << c.year;
    EXPECT_EQ(contents.modification_time_word, 0x173B) << c.year;
  }
}

TEST(GetHostFileDates, ReadOnlyFileIsReadAndMissingFileChangesNothing) {
  temp_folder folder;
  std::string path = folder.file("read-only");
  write_text(path, "x");
  set_last_write(path, local_time(2024, 3, 14, 13, 45));
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  file_contents contents;
  get_host_file_dates(path, contents);
  EXPECT_EQ(contents.modification_date_word, 0x306E);
  EXPECT_EQ(contents.modification_time_word, 0x0D2D);

  file_contents untouched;
  untouched.creation_date_word = 1;
  untouched.creation_time_word = 2;
  untouched.modification_date_word = 3;
  untouched.modification_time_word = 4;
  get_host_file_dates(folder.file("missing"), untouched);
  EXPECT_EQ(untouched.creation_date_word, 1);
  EXPECT_EQ(untouched.creation_time_word, 2);
  EXPECT_EQ(untouched.modification_date_word, 3);
  EXPECT_EQ(untouched.modification_time_word, 4);
}

TEST(SetHostFileDates, ModificationDateBecomesTheLastWriteTimeInLocalTime) {
  temp_folder folder;
  std::string path = folder.file("file");
  write_text(path, "x");
  struct date_case {
    int year_value, month, day, hour, minute;
    int year;
  };
  const date_case cases[] = {
      {24, 3, 14, 13, 45, 2024}, {69, 12, 31, 23, 59, 2069}, {70, 1, 1, 0, 0, 1970},
      {100, 1, 1, 0, 0, 2000},   {99, 7, 4, 12, 0, 1999},    {24, 2, 29, 6, 30, 2024},
  };
  for (const date_case& c : cases) {
    set_host_file_dates(path, entry_dated(c.year_value, c.month, c.day, c.hour, c.minute));
    EXPECT_EQ(last_write(path), local_time(c.year, c.month, c.day, c.hour, c.minute)) << c.year;
    file_contents contents;  // and back again
    get_host_file_dates(path, contents);
    EXPECT_EQ(contents.modification_date_word, pack_prodos_date(c.day, c.month, c.year)) << c.year;
    EXPECT_EQ(contents.modification_time_word, pack_prodos_time(c.minute, c.hour)) << c.year;
  }
}

TEST(SetHostFileDates, NoCalendarDateLeavesTheTimeUnchanged) {
  temp_folder folder;
  std::string path = folder.file("file");
  write_text(path, "x");
  const file_descriptive_entry invalid[] = {
      entry_dated(24, 0, 14, 13, 45),
      entry_dated(24, 13, 14, 13, 45),
      entry_dated(24, 3, 0, 13, 45),
      entry_dated(23, 2, 29, 13, 45),
      entry_dated(24, 4, 31, 13, 45),
      entry_dated(24, 3, 14, 24, 0),
      entry_dated(24, 3, 14, 13, 60),
      entry_dated(0, 0, 0, 0, 0),
      // No 29 February in 1999 and no 30 February in 2000, whichever way 2000 is stored.
      entry_dated(99, 2, 29, 12, 0),
      entry_dated(100, 2, 30, 12, 0),
      entry_dated(0, 2, 30, 12, 0),
  };
  std::time_t known = local_time(2020, 6, 1, 8, 0);
  for (const file_descriptive_entry& entry : invalid) {
    set_last_write(path, known);
    set_host_file_dates(path, entry);
    EXPECT_EQ(last_write(path), known) << entry.file_modification_date.month << "/" << entry.file_modification_date.day;
  }
  set_host_file_dates(folder.file("missing"), entry_dated(24, 3, 14, 13, 45));  // fails silently
  EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
}

namespace {

// Moments of the test time zone (US Eastern rules) with their instant written
// out as seconds since 1970 UTC, worked out by hand, not by the host's clock
// functions: on both sides of the two changes of offset of 2024, on the leap
// day of 2000 (a century year that is a leap year) and at the ends of the years
// that ProDOS dates reach.
struct local_moment {
  int year_value;  // as stored in the date word
  int month, day, hour, minute;
  std::time_t utc;
  uint16_t date_word;  // the words that the host time reads back as
  uint16_t time_word;
};

const local_moment local_moments[] = {
    {24, 3, 10, 1, 59, 1710053940, 0x306A, 0x013B},   // last minute of winter time (UTC-5)
    {24, 3, 10, 3, 0, 1710054000, 0x306A, 0x0300},    // one minute later: summer time (UTC-4)
    {24, 11, 3, 0, 30, 1730608200, 0x3163, 0x001E},   // summer time, the day it ends
    {24, 11, 3, 3, 0, 1730620800, 0x3163, 0x0300},    // winter time again
    {24, 7, 4, 21, 30, 1720143000, 0x30E4, 0x151E},   // already 5 July in UTC
    {99, 12, 31, 23, 59, 946702740, 0xC79F, 0x173B},  // already 2000 in UTC
    {100, 2, 29, 12, 0, 951843600, 0xC85D, 0x0C00},   // 2000 is a leap year
    {0, 2, 29, 12, 0, 951843600, 0xC85D, 0x0C00},     // year value 0 is 2000 too
    {24, 2, 29, 6, 30, 1709206200, 0x305D, 0x061E},  {70, 1, 1, 0, 0, 18000, 0x8C21, 0x0000},
    {69, 7, 4, 12, 30, 3140181000, 0x8AE4, 0x0C1E},
};

}  // namespace

TEST(HostFileDates, TestsRunInAZoneWithSummerTime) {
  EXPECT_EQ(local_time(2024, 1, 15, 12, 0), 1705338000);  // 17:00 UTC
  EXPECT_EQ(local_time(2024, 7, 15, 12, 0), 1721059200);  // 16:00 UTC
}

TEST(SetHostFileDates, LocalDatesBecomeTheirInstantOnBothSidesOfAnOffsetChange) {
  temp_folder folder;
  std::string path = folder.file("file");
  write_text(path, "x");
  for (const local_moment& m : local_moments) {
    SCOPED_TRACE(testing::Message() << m.year_value << "-" << m.month << "-" << m.day << " " << m.hour << ":"
                                    << m.minute);
    set_host_file_dates(path, entry_dated(m.year_value, m.month, m.day, m.hour, m.minute));
    EXPECT_EQ(last_write(path), m.utc);
  }
}

TEST(GetHostFileDates, InstantsBecomeLocalDatesOnBothSidesOfAnOffsetChange) {
  temp_folder folder;
  std::string path = folder.file("file");
  write_text(path, "x");
  for (const local_moment& m : local_moments) {
    SCOPED_TRACE(m.utc);
    set_last_write(path, m.utc + 59);  // the seconds are dropped
    file_contents contents;
    get_host_file_dates(path, contents);
    EXPECT_EQ(contents.modification_date_word, m.date_word);
    EXPECT_EQ(contents.modification_time_word, m.time_word);
  }
}
