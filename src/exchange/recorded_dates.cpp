#include "exchange/recorded_dates.h"

#include "host/host_entries.h"
#include "prodos/entry_decoding.h"
#include "support/line_builder.h"

namespace {

prodos_date_time stored_moment(const prodos_date& date, const prodos_time& time) {
  return {static_cast<uint16_t>(date.year << 9 | date.month << 5 | date.day),
          static_cast<uint16_t>(time.hour << 8 | time.minute)};
}

// A host time is set only from a real moment: any other date would come back
// as the time of extraction.
bool creation_needs_record(const file_descriptive_entry& entry) {
  return !host_sets_creation_times() || !is_calendar_moment(entry.file_creation_date, entry.file_creation_time);
}

bool modification_needs_record(const file_descriptive_entry& entry) {
  return !is_calendar_moment(entry.file_modification_date, entry.file_modification_time);
}

void append_moment(line_builder& line, const char* field, prodos_date_time moment) {
  line.text(",").text(field).text("(").hex(moment.date_word, 4).hex(moment.time_word, 4).text(")");
}

}  // namespace

void append_recorded_dates(line_builder& line, const file_descriptive_entry& entry) {
  if (creation_needs_record(entry))
    append_moment(line, created_field, stored_moment(entry.file_creation_date, entry.file_creation_time));
  if (modification_needs_record(entry))
    append_moment(line, modified_field, stored_moment(entry.file_modification_date, entry.file_modification_time));
}

bool has_dates_to_record(const file_descriptive_entry& entry) {
  return creation_needs_record(entry) || modification_needs_record(entry);
}

void apply_recorded_dates(file_contents& contents) {
  if (contents.recorded_creation) {
    contents.creation_date_word = contents.recorded_creation->date_word;
    contents.creation_time_word = contents.recorded_creation->time_word;
  }
  if (contents.recorded_modification) {
    contents.modification_date_word = contents.recorded_modification->date_word;
    contents.modification_time_word = contents.recorded_modification->time_word;
  }
}
