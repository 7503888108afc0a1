// The test program's entry point. Every test, and every prodisk run that a test
// starts, sees the same local time zone whatever the machine's own: one with
// summer time and a large offset from UTC, so that a date converted in UTC
// instead of local time, or with the wrong offset, changes day, hour or year.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "support/lock_holder.h"
#include "support/test_support.h"

int main(int argc, char** argv) {
  // Started again by a test to hold an image's lock from another process.
  int holder_result = test_support::run_as_lock_holder(argc, argv);
  if (holder_result >= 0) return holder_result;
#ifndef _WIN32
  // Started again by run_prodisk_measured, to measure a prodisk run from a
  // process that is still small.
  int helper_result = test_support::run_as_peak_helper(argc, argv);
  if (helper_result >= 0) return helper_result;
#endif
#ifdef _WIN32
    // Windows takes its time zone from the system, not from TZ: under wine, from
    // the TZ that `make test-windows` gives wine, which every test program and
    // every prodisk it starts share.
#else
  // Before anything reads the clock; the binaries run by the tests inherit it.
  setenv("TZ", test_support::test_time_zone, 1);
  tzset();
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
