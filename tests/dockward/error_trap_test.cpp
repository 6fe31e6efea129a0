/*
 * Checks the clock texts and the error trap that prints them. The trap takes the error number from
 * the global current error, writes its message through the console and returns the number as the
 * exit status. A fake clock and a fake terminal fix the time and record the output, which is then
 * compared as runs of text in one colour.
 */
#include "dockward/clock_text.h"
#include "dockward/error_trap.h"
#include "services/console/console.h"
#include "services/error.h"
#include "services/file/data_file.h"
#include "support/colour_runs.h"
#include "support/fake_platform.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward {
namespace {

TEST(ClockTextTest, RoundsTheTimeToTheNearestSecondWithinTheDay) {
  struct Case {
    LocalTime now;
    std::string time;
  };
  // The last number is hundredths of a second: 50 rounds up and can carry into the hour, as
  // 10:59:59 becomes 11:00:00. At 23:59:59 the carry is suppressed, since it would lead into the
  // next day.
  const std::vector<Case> cases = {
      {{2026, 12, 22, 10, 59, 59, 50}, "11:00:00"}, {{2026, 12, 22, 10, 59, 59, 49}, "10:59:59"},
      {{2026, 12, 22, 23, 59, 59, 99}, "23:59:59"}, {{2026, 12, 22, 23, 59, 58, 50}, "23:59:59"},
      {{2026, 12, 22, 0, 0, 0, 0}, "00:00:00"},     {{2026, 12, 22, 9, 5, 7, 99}, "09:05:08"},
      {{2026, 12, 22, 13, 9, 59, 75}, "13:10:00"},
  };
  for (const Case& c : cases) {
    test::FakeClock clock(c.now);
    EXPECT_EQ(CurrentTimeText(clock), c.time);
  }
}

TEST(ClockTextTest, GivesTheDateAsMonthDayAndFourDigitYear) {
  struct Case {
    LocalTime now;
    std::string date;
  };
  const std::vector<Case> cases = {
      {{2026, 12, 22, 23, 59, 59, 99}, "12-22-2026"},
      {{1999, 1, 2, 0, 0, 0, 0}, "01-02-1999"},
      {{2000, 10, 31, 0, 0, 0, 0}, "10-31-2000"},
      {{805, 3, 9, 0, 0, 0, 0}, "03-09-0805"},
  };
  for (const Case& c : cases) {
    test::FakeClock clock(c.now);
    EXPECT_EQ(CurrentDateText(clock), c.date);
  }
}

// The trap's messages as a terminal shows them, and the status it gives for each.
TEST(ErrorTrapTest, ShowsEachMessageInItsColoursAndGivesItsNumber) {
  struct Case {
    int error;
    std::vector<test::ColourRun> shown;
  };
  // Errors 53 and 200 have texts of their own; the others tried here share the general line with
  // number, time and date.
  const std::vector<Case> cases = {
      {53,
       {{12, "The CXDATA.DAT file was not found in the current directory. This file is\n"
             "abosolutely ESSENTIAL to the operation of this program; you must run this \n"
             "from your Corvanox directory.\n"}}},
      {200,
       {{12, "Invalid Syntax\n  The proper commandline for running this program is:\n"},
        {14, "DOCKWARD portnum\n"},
        {12, "  Where "},
        {14, "portnum"},
        {12, " is a number from 1 to 400, indicating\nthe port record you wish to edit.\n"}}},
      {75, {{12, "Errorlevel 75 occurred at 11:00:00 on 01-02-2027.\n"}}},
      {5, {{12, "Errorlevel 5 occurred at 11:00:00 on 01-02-2027.\n"}}},
      {255, {{12, "Errorlevel 255 occurred at 11:00:00 on 01-02-2027.\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    test::FakeTerminal terminal;
    // The scripted reply is a terminal's cursor report for row 1, column 1.
    terminal.AnswerCursorRequestsWith("\x1b[1;1R");
    test::FakeClock clock({2027, 1, 2, 10, 59, 59, 50});
    // The trap gets by with terminal and clock: there is no standard stream or file system, and
    // the data file has not been opened.
    const Platform platform{&terminal, nullptr, false, false, nullptr, &clock};
    DataFile file;
    int status = 0;
    {
      Console console(terminal);
      TrapContext context{&console, &file, &platform};
      // The number is not passed as an argument. It must be set before the call, and the trap has
      // to leave it at 0.
      SetCurrentError(c.error);
      status = ErrorTrap(context);
      EXPECT_EQ(console.Colour(), 12);
    }
    EXPECT_EQ(status, c.error);
    EXPECT_EQ(CurrentError(), 0);
    EXPECT_EQ(test::ColourRuns(terminal.Written()), c.shown);
  }
}

} // namespace
} // namespace dockward
