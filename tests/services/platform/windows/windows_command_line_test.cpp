/*
 * Checks how SplitCommandLine cuts a Windows command line into arguments, leaving out the program
 * name.
 */
#include "services/platform/windows/windows_command_line.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward {
namespace {

TEST(WindowsCommandLineTest, SplitsAsTheCRuntimeDoes) {
  struct Case {
    std::wstring line;
    std::vector<std::wstring> arguments;
  };
  // Two backslashes before a quote give one backslash, and the quote still opens a quoted part; a
  // single one makes the quote literal. An empty pair of quotes is an empty argument.
  const std::vector<Case> cases = {
      {L"prog", {}},
      {L"prog   ", {}},
      {L"prog a b\tc", {L"a", L"b", L"c"}},
      {L"\"C:\\Program Files\\x.exe\" set 5", {L"set", L"5"}},
      {L"C:\\x\\prog.exe \"name=A B\"", {L"name=A B"}},
      {L"prog name=\"A B\"C", {L"name=A BC"}},
      {L"prog a\\\\b", {L"a\\\\b"}},
      {L"prog a\\\"b", {L"a\"b"}},
      {L"prog a\\\\\"b c\"", {L"a\\b c"}},
      {L"prog \"a\"\"b\"", {L"a\"b"}},
      {L"prog \"\"", {L""}},
      {L"prog \"unclosed arg", {L"unclosed arg"}},
      {L"prog name=\u2591\u00e9", {L"name=\u2591\u00e9"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.arguments);
  }
}

} // namespace
} // namespace dockward
