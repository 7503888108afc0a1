// Dates that a sidecar line records because the host file's own times cannot
// carry them: the creation date where the host sets no creation time (Linux),
// and any date that names no moment, above all a date of zero, which ProDOS
// shows as no date. Each is an item of the line holding the date word, then
// the time word, in hexadecimal:
//   Created(DDDDTTTT)   Modified(DDDDTTTT)
// Adding takes a recorded date in place of the host file's time; a line
// without these items (every line written before them) leaves the host
// file's times to speak.
#pragma once

#include "prodos/entry.h"
#include "prodos/file_contents.h"

class line_builder;

inline constexpr const char* created_field = "Created";
inline constexpr const char* modified_field = "Modified";
inline constexpr size_t recorded_date_digits = 8;

// Appends ",Created(...)" and ",Modified(...)" for those of the entry's dates
// that the host cannot carry; nothing for the others.
void append_recorded_dates(line_builder& line, const file_descriptive_entry& entry);

// Whether the entry has a date that the host cannot carry.
bool has_dates_to_record(const file_descriptive_entry& entry);

// Puts the dates that the sidecar line recorded in place of the record's date
// and time words (taken from the host file before).
void apply_recorded_dates(file_contents& contents);
