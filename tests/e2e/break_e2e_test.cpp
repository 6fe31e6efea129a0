// The break keys end the run from the middle of a typed line: "*Break*" at the end of the
// line, then the wait for one key, and a clean exit with the data file untouched.

#include "e2e/dockward_fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace dockward::test {
namespace {

constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
constexpr int kPromptRow = 17;
// Longer than the program's pause before it waits for the key that ends the run; keys typed
// during the pause are thrown away.
constexpr int kLongerThanTheReturnPauseMs = 800;

struct BreakCase {
  const char* name;
  std::string_view break_key;
  // The line and the break typed at once, before the program has read any of it.
  bool typed_ahead;
};

void PrintTo(const BreakCase& break_case, std::ostream* os) {
  *os << break_case.name;
}

class BreakE2eTest : public DockwardTest, public ::testing::WithParamInterface<BreakCase> {
protected:
  void SetUp() override {
    PortFields port;
    port.name = "Alpha Base";
    WriteDataFile(port);
    before_ = DataFileBytes();
    StartAtPrompt();
  }

  Bytes before_;
};

TEST_P(BreakE2eTest, WritesBreakAtTheEndOfTheLineAndEndsAtTheNextKey) {
  const BreakCase& break_case = GetParam();
  if (break_case.typed_ahead) {
    screen_.Type("ab" + std::string(break_case.break_key));
  } else {
    TypeKeys("ab", 2);
    // The cursor back at the start: the break still writes behind the whole line.
    TypeKeys(std::string(keys::kLeft) + std::string(keys::kLeft), 2);
    screen_.Type(break_case.break_key);
  }
  ASSERT_TRUE(screen_.WaitForText(kHitAnyKey)) << screen_.TrimmedScreenText();

  EXPECT_EQ(TrimRight(screen_.RowText(kPromptRow)), std::string(kCommandPrompt) + "ab*Break*");
  EXPECT_EQ(TrimRight(screen_.RowText(kPromptRow + 1)), kHitAnyKey);
  EXPECT_EQ(screen_.WaitForExit(kLongerThanTheReturnPauseMs), PtyScreen::kStillRunning)
      << "the run ended without a key";

  screen_.Type("x");
  EXPECT_EQ(screen_.WaitForExit(), 0);
  // The key is not echoed; a line end follows it.
  EXPECT_EQ(TrimRight(screen_.RowText(kPromptRow + 1)), kHitAnyKey);
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{kPromptRow + 2, 1}));
  EXPECT_EQ(DataFileBytes(), before_);
}

INSTANTIATE_TEST_SUITE_P(Keys, BreakE2eTest,
                         ::testing::Values(BreakCase{"CtrlC", keys::kCtrlC, false},
                                           BreakCase{"CtrlBackslash", keys::kCtrlBackslash, false},
                                           BreakCase{"CtrlCTypedAhead", keys::kCtrlC, true}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

} // namespace
} // namespace dockward::test
