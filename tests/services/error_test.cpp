/*
 * Pins down how an error number travels. RaiseError throws it, RaisedError catches it and gives it
 * back, and the same number picks a text that must be equal from ErrorMessages and from what() of
 * RunError.
 */
#include "services/error.h"
#include "support/raised_error.h"

#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace dockward {
namespace {

using test::RaisedError;

TEST(RaiseError, DeliversANumberFrom1To255AndElse5) {
  struct Case {
    int raised;
    int delivered;
  };
  // The value 65536 + 53 would pass as 53 if it were cut to 16 bits before the range check, so the
  // 5 expected for it shows that the whole int is checked.
  const std::vector<Case> cases = {
      {1, 1}, {5, 5},   {6, 6},  {53, 53},  {200, 200},      {255, 255},
      {0, 5}, {256, 5}, {-1, 5}, {-200, 5}, {65536 + 53, 5}, {32767, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaisedError([&] { RaiseError(c.raised); }), c.delivered) << "raised " << c.raised;
  }
}

TEST(ErrorMessages, GivesTheTextOfEachNumber) {
  struct Case {
    int number;
    std::string_view text;
  };
  // Numbers without a text of their own, such as 0 and 200, share one fallback.
  const std::vector<Case> cases = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {13, "Type mismatch"},
      {25, "Device fault"},
      {53, "File not found"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {63, "Bad record number"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {200, "Unprintable error"},
      {0, "Unprintable error"},
      {1, "Unprintable error"},
      {255, "Unprintable error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorMessages(c.number), c.text) << "error " << c.number;
    EXPECT_EQ(std::string_view(RunError(c.number).what()), c.text) << "error " << c.number;
  }
}

} // namespace
} // namespace dockward
