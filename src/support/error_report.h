// Error lines and what they mean for the exit code. Every "  Error" line of
// the program is printed here, so the driver can tell a run that did all it
// was asked from one that reported a failure, without each operation passing a
// status up through every caller: a file that failed deep inside ADDFOLDER or
// an extraction counts the same as one that failed at the top.
#pragma once

// Prints the line on standard output, as printf would, and counts it.
[[gnu::format(printf, 1, 2)]] void report_error(const char* format, ...);

// Error lines printed so far in this run.
int reported_error_count();

// Takes back the lines counted since `count` was read: for an error that the
// command goes on past and that does not make it fail (REPLACEFILE's delete of
// a file that is not there yet). The lines stay printed.
void forgive_reported_errors_since(int count);
