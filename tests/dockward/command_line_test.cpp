/*
 * Checks the two steps from the program's arguments to a port number: joining them into one
 * normalised text, then reading a port from it or raising a numbered error.
 */
#include "dockward/command_line.h"
#include "services/error.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward {
namespace {

TEST(CommandLineTest, JoinsTheArgumentsSkipsLeadingBlanksAndUpperCases) {
  struct Case {
    std::vector<const char*> arguments;
    std::string text;
  };
  // Only blanks are skipped, so a leading tab stays, and a carriage return ends the text.
  // Upper-casing leaves the byte above ASCII alone.
  const std::vector<Case> cases = {
      {{}, ""},           {{"12"}, "12"},       {{"  12"}, "12"},
      {{"12  "}, "12  "}, {{"   "}, ""},        {{"\t12"}, "\t12"},
      {{"abc"}, "ABC"},   {{"&hff"}, "&HFF"},   {{"1", "2"}, "1 2"},
      {{"", "5"}, "5"},   {{"12\rjunk"}, "12"}, {{"\xe4x"}, "\xe4X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CommandLineText(c.arguments), c.text);
  }
}

TEST(CommandLineTest, TakesAPortFromOneTo400) {
  struct Case {
    std::string text;
    int port; // 0: the error is raised instead
    int error;
  };
  // Halves round to even: 2.5 gives 2, 3.5 gives 4, and 0.5 gives 0, which is out of range. A
  // value that fits 16 bits but names no port raises 200; one beyond 16 bits raises 6.
  const std::vector<Case> cases = {
      {"1", 1, 0},     {"400", 400, 0},  {"400.5", 400, 0}, {"0.5", 0, 200}, {"2.5", 2, 0},
      {"3.5", 4, 0},   {"&H10", 16, 0},  {"1E2", 100, 0},   {"", 0, 200},    {"ABC", 0, 200},
      {"401", 0, 200}, {"-3", 0, 200},   {"32767", 0, 200}, {"40000", 0, 6}, {"-32769", 0, 6},
      {"1E400", 0, 6}, {"12.5%", 0, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.error == 0) {
      EXPECT_EQ(PortFromCommandLine(c.text), c.port);
      continue;
    }
    try {
      PortFromCommandLine(c.text);
      // Reached only if the call returned, which would otherwise pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.Number(), c.error);
    }
  }
}

} // namespace
} // namespace dockward
