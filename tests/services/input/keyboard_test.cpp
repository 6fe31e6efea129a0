#include "services/error.h"
#include "services/input/keyboard.h"
#include "services/input/line_edit_rules.h"
#include "support/case_names.h"
#include "support/fake_platform.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace dockward {
namespace {

using test::FakeStream;
using test::FakeTerminal;

constexpr KeyAction kEnter{EditAction::kEnter};
constexpr KeyAction Char(std::uint8_t byte) {
  return KeyAction{EditAction::kType, byte};
}

// What the line editor does with the next key.
KeyAction NextAction(Keyboard& keyboard) {
  return ActionOf(std::get<Key>(keyboard.NextKey()));
}

// The keys of one line, Enter included, as ReadLine takes them.
std::vector<KeyAction> ReadLineKeys(Keyboard& keyboard) {
  std::vector<KeyAction> keys;
  do {
    keys.push_back(NextAction(keyboard));
  } while (keys.back() != kEnter);
  return keys;
}

struct LineEndCase {
  std::string what;
  std::string input;
  bool from_file;
  std::string unread_after_first_line;
  std::string unread_after_second_line;
};

void PrintTo(const LineEndCase& c, std::ostream* out) {
  *out << c.what;
}

class RedirectedLineEndTest : public ::testing::TestWithParam<LineEndCase> {};

// Each line is read to its end and not one byte further. A line feed that pairs with the
// carriage return before it is taken with it from a file, where looking ahead can't wait, and
// only with the next line from a pipe.
TEST_P(RedirectedLineEndTest, EachLineEndEndsOneLineAndNothingBeyondIsRead) {
  FakeStream stream(GetParam().input, GetParam().from_file);
  Keyboard keyboard(stream);
  EXPECT_EQ(ReadLineKeys(keyboard), (std::vector<KeyAction>{Char('5'), kEnter}));
  EXPECT_EQ(stream.Unread(), GetParam().unread_after_first_line);
  EXPECT_EQ(ReadLineKeys(keyboard), (std::vector<KeyAction>{Char('q'), kEnter}));
  EXPECT_EQ(stream.Unread(), GetParam().unread_after_second_line);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, RedirectedLineEndTest,
    ::testing::Values(LineEndCase{"CR", "5\rq\rrest", false, "q\rrest", "rest"},
                      LineEndCase{"LF", "5\nq\nrest", false, "q\nrest", "rest"},
                      LineEndCase{"CR LF", "5\r\nq\r\nrest", false, "\nq\r\nrest", "\nrest"},
                      LineEndCase{"CR from a file", "5\rq\rrest", true, "q\rrest", "rest"},
                      LineEndCase{"LF from a file", "5\nq\nrest", true, "q\nrest", "rest"},
                      LineEndCase{"CR LF from a file", "5\r\nq\r\nrest", true, "q\r\nrest", "rest"},
                      LineEndCase{"CR LF at the end of a file", "5\r\nq\r\n", true, "q\r\n", ""}),
    test::NameFromPrintout());

class RedirectedEmptyLinesTest : public ::testing::TestWithParam<bool> {};

TEST_P(RedirectedEmptyLinesTest, CarriageReturnsAndLineFeedsMakeOneEmptyLineEach) {
  // CR, CR LF, LF, CR LF, LF: five lines.
  FakeStream stream("\r\r\n\n\r\n\n", GetParam());
  Keyboard keyboard(stream);
  for (int line = 0; line < 5; ++line) {
    EXPECT_EQ(NextAction(keyboard), kEnter) << line;
  }
  EXPECT_EQ(stream.Unread(), "");
}

INSTANTIATE_TEST_SUITE_P(PipeAndFile, RedirectedEmptyLinesTest, ::testing::Bool(),
                         [](const auto& case_info) {
                           return std::string(case_info.param ? "FromAFile" : "FromAPipe");
                         });

TEST(RedirectedInputTest, OneByteIsOneKeyWithoutSequencesOrUtf8) {
  FakeStream stream("\x1b[D\xc3\xa9\x7f\x03");
  Keyboard keyboard(stream);
  const std::vector<KeyAction> expected{
      {EditAction::kEraseLine}, Char('['),           Char('D'), Char(0xc3), Char(0xa9),
      {EditAction::kBackspace}, {EditAction::kBreak}};
  for (const KeyAction& key : expected) {
    EXPECT_EQ(NextAction(keyboard), key);
  }
}

TEST(RedirectedInputTest, EndOfInputRaisesError62) {
  FakeStream stream("5\r");
  Keyboard keyboard(stream);
  ReadLineKeys(keyboard);
  try {
    keyboard.NextKey();
    FAIL() << "no error at the end of the input";
  } catch (const RunError& error) {
    EXPECT_EQ(error.Number(), errors::kInputPastEnd);
  }
}

TEST(RedirectedInputTest, DiscardingTypeAheadLeavesTheInputAlone) {
  FakeStream stream("ab\r");
  Keyboard keyboard(stream);
  keyboard.DiscardTypeAhead();
  EXPECT_EQ(stream.Unread(), "ab\r");
}

TEST(TerminalInputTest, DiscardingTypeAheadDropsBytesAlreadyRead) {
  FakeTerminal terminal;
  terminal.Type("\x1b\rzz");
  Keyboard keyboard(terminal);
  EXPECT_EQ(NextAction(keyboard), KeyAction{EditAction::kEraseLine}); // the Enter is held back
  keyboard.DiscardTypeAhead();
  terminal.Type("x");
  EXPECT_EQ(NextAction(keyboard), Char('x'));
}

// The wait before the end of the run takes one whole key, however its bytes arrive, and ends
// without an error when the terminal has gone away.
TEST(TerminalInputTest, WaitingForAKeyPressTakesTheWholeKey) {
  FakeTerminal terminal;
  terminal.TypeAfterPause("\x1b[", 100);
  terminal.TypeAfterPause("Dx", 10);
  Keyboard keyboard(terminal);
  EXPECT_EQ(keyboard.WaitForKeyPress(), TerminalChange::kNone);
  EXPECT_EQ(NextAction(keyboard), Char('x'));
  EXPECT_EQ(keyboard.WaitForKeyPress(), TerminalChange::kNone);
}

// A stop and continue or a new size ends the wait without the key, and says so, so that the
// screen is brought up to date before the key is awaited again.
TEST(TerminalInputTest, WaitingForAKeyPressTellsOfAChangeOfTheTerminal) {
  FakeTerminal terminal;
  terminal.StopAndContinue();
  terminal.Resize({30, 80});
  terminal.Type("xy");
  Keyboard keyboard(terminal);
  EXPECT_EQ(keyboard.WaitForKeyPress(), TerminalChange::kTakenAgain);
  EXPECT_EQ(keyboard.WaitForKeyPress(), TerminalChange::kResized);
  EXPECT_EQ(keyboard.WaitForKeyPress(), TerminalChange::kNone);
  EXPECT_EQ(NextAction(keyboard), Char('y'));
}

} // namespace
} // namespace dockward
