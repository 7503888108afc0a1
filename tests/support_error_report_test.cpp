#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/error_report.h"

// While a JSON document is open its error lines are caught, one item a line:
// a failure and its reason, printed as one message, are two lines of the
// plain output and so two items.
TEST(ErrorReport, CaughtMessagesAreKeptLineByLine) {
  std::vector<std::string> caught;
  {
    error_message_catcher catcher;
    report_error("  Error : Impossible to write Prodos image '%s'.\n  Reason : %s.\n", "disk.po",
                 "No space left on device");
    report_error("  Error : no line end");
    caught = catcher.messages();
  }
  EXPECT_EQ(caught, (std::vector<std::string>{"  Error : Impossible to write Prodos image 'disk.po'.",
                                              "  Reason : No space left on device.", "  Error : no line end"}));
}
