// Checks of the statuses that the volume model returns instead of printing.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/error_report.h"
#include "support/status.h"

namespace test_support {

// Runs a call of the volume model and hands back what it returned, after
// checking that it printed nothing and counted no error line: its failures
// travel in what it returns.
template <typename call_type>
auto called_quietly(call_type call) {
  int errors_before = reported_error_count();
  testing::internal::CaptureStdout();
  auto returned = call();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the call printed";
  EXPECT_EQ(reported_error_count(), errors_before) << "the call counted an error line";
  return returned;
}

// Whether `got` is a failure with this code and these messages, in order.
inline testing::AssertionResult fails_with(const status& got, status_code code,
                                           const std::vector<std::string>& messages) {
  if (got.ok()) return testing::AssertionFailure() << "succeeded";
  if (got.code() != code)
    return testing::AssertionFailure() << "code " << static_cast<int>(got.code()) << ", not " << static_cast<int>(code);
  if (got.messages() != messages) {
    testing::AssertionResult failure = testing::AssertionFailure() << "messages:";
    for (const std::string& message : got.messages()) failure << "\n[" << message << "]";
    return failure;
  }
  return testing::AssertionSuccess();
}

}  // namespace test_support
