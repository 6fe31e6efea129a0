#include "services/error.h"
#include "services/input/line_reader.h"
#include "support/fake_platform.h"
#include "support/pty_screen.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dockward {
namespace {

using test::CursorStyle;
using test::DosColour;
using test::FakeStream;
using test::FakeTerminal;
using test::PtyScreen;
using test::ScreenPosition;

constexpr std::string_view kPrompt = "Name? ";

FakeTerminal& AnswerCursorAt(FakeTerminal& terminal, int row) {
  terminal.AnswerCursorRequestsWith("\x1b[" + std::to_string(row) + ";1R");
  return terminal;
}

// A run at the terminal whose cursor stands in column 1 of row when it starts, the rows above
// filled as a shell leaves them. What the console wrote is read back through a terminal
// emulator, as a person would see it.
class TerminalRun {
public:
  explicit TerminalRun(int row) : row_(row), console_(AnswerCursorAt(terminal_, row)) {}

  Console& console() { return console_; }
  FakeTerminal& terminal() { return terminal_; }

  std::string ReadTyped(std::string_view keys) {
    terminal_.Type(keys);
    return ReadLine(input_);
  }
  // Types keys without Enter, so the line editor is left waiting for a key.
  void TypeWithoutEnter(std::string_view keys) {
    terminal_.Type(keys);
    EXPECT_THROW(ReadLine(input_), RunError);
  }
  void Show(PtyScreen& screen) {
    console_.Flush();
    screen.PrefillLines(row_ - 1);
    screen.Feed(terminal_.Written());
  }

private:
  int row_;
  FakeTerminal terminal_;
  Console console_;
  Keyboard keyboard_{terminal_};
  LineReader input_{&console_, &console_, &keyboard_};
};

TEST(ReadLineTest, EchoesTheEditedLineInTheCurrentColour) {
  TerminalRun run(3);
  run.console().SetForeground(11);
  run.console().PrintText(kPrompt, false);
  EXPECT_EQ(run.ReadTyped("abc\x1b[D\x1b[D\x1b[2~X\r"), "aXbc");
  PtyScreen screen;
  run.Show(screen);
  EXPECT_EQ(screen.RowText(3).substr(0, 12), "Name? aXbc  ");
  EXPECT_EQ(DosColour(screen.CellAt(3, 8)), 11);
  EXPECT_EQ(screen.Cursor(), (ScreenPosition{4, 1}));
  EXPECT_EQ(run.console().Cursor(), (CursorPosition{4, 1}));
}

TEST(ReadLineTest, BlanksCellsTheLineNoLongerCovers) {
  TerminalRun run(3);
  run.console().PrintText(kPrompt, false);
  EXPECT_EQ(run.ReadTyped("abcd\x1b[H\x1b[3~\x7f\r"), "cd");
  PtyScreen screen;
  run.Show(screen);
  EXPECT_EQ(screen.RowText(3).substr(0, 12), "Name? cd    ");
}

TEST(ReadLineTest, CursorStandsInTheWrappedPartOfTheLine) {
  TerminalRun run(3);
  run.console().PrintText(kPrompt, false);
  // 80 characters fill row 3 from column 7 and go on in row 4; Y is inserted 3 from the end.
  run.TypeWithoutEnter(std::string(80, 'x') + "\x1b[D\x1b[D\x1b[D\x1b[2~Y");
  PtyScreen screen;
  run.Show(screen);
  EXPECT_EQ(screen.RowText(3), std::string(kPrompt) + std::string(74, 'x'));
  EXPECT_EQ(screen.RowText(4).substr(0, 8), "xxxYxxx ");
  EXPECT_EQ(screen.Cursor(), (ScreenPosition{4, 5}));
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorShape(), CursorStyle::kBlock);
}

TEST(ReadLineTest, FollowsTheLineWhenTheEchoScrolls) {
  TerminalRun run(24);
  run.console().PrintText(std::string(74, 'p'), false);
  run.TypeWithoutEnter("abcdefghij\x1b[H");
  PtyScreen screen;
  run.Show(screen);
  EXPECT_EQ(screen.RowText(23).substr(74), "abcdef");
  EXPECT_EQ(screen.RowText(24).substr(0, 5), "ghij ");
  EXPECT_EQ(screen.Cursor(), (ScreenPosition{23, 75}));
  EXPECT_EQ(screen.CursorShape(), CursorStyle::kUnderline);
}

TEST(ReadLineTest, LineEndingInColumn80GivesNoEmptyLine) {
  TerminalRun run(3);
  run.console().PrintText(std::string(70, 'p'), false);
  EXPECT_EQ(run.ReadTyped("0123456789\r"), "0123456789");
  run.console().PrintText("next", false);
  PtyScreen screen;
  run.Show(screen);
  EXPECT_EQ(screen.RowText(3).substr(70), "0123456789");
  EXPECT_EQ(screen.RowText(4).substr(0, 5), "next ");
}

TEST(ReadLineTest, UnknownKeysRingTheBellAndTypeNothing) {
  TerminalRun run(3);
  EXPECT_EQ(run.ReadTyped("a\x1b[A\x1b[1;3Zb\r"), "ab");
  PtyScreen screen;
  run.Show(screen);
  EXPECT_EQ(screen.BellCount(), 1);
  EXPECT_EQ(screen.RowText(3).substr(0, 3), "ab ");
}

// Stopped and continued while the line is typed: the console asks where the cursor stands.
// Where the program left it, the line goes on in place; elsewhere, the shell has written below
// the line, and it is drawn again at the start of the next row and goes on there.
TEST(ReadLineTest, AfterAStopTheLineGoesOnInPlaceWhenNothingWasWritten) {
  TerminalRun run(3);
  run.console().PrintText(kPrompt, false);
  run.terminal().Type("ab");
  run.terminal().StopAndContinue();
  run.terminal().AnswerCursorRequestsWith("\x1b[3;9R");
  EXPECT_EQ(run.ReadTyped("c\r"), "abc");
  PtyScreen screen;
  run.Show(screen);
  EXPECT_EQ(screen.RowText(3).substr(0, 10), "Name? abc ");
  EXPECT_EQ(screen.RowText(4), std::string(PtyScreen::kColumns, ' '));
  EXPECT_EQ(screen.Cursor(), (ScreenPosition{4, 1}));
}

// The prompt is drawn again in its colours ahead of the line.
TEST(ReadLineTest, AfterAStopTheLineGoesOnBelowWhatTheShellWrote) {
  TerminalRun run(3);
  run.console().SetForeground(10);
  run.console().PrintText(kPrompt, false);
  run.console().SetForeground(11);
  run.terminal().Type("ab");
  run.terminal().StopAndContinue("\r\n[1]+  Stopped\r\n\r\n$ fg");
  run.terminal().AnswerCursorRequestsWith("\x1b[6;5R");
  EXPECT_EQ(run.ReadTyped("c\r"), "abc");
  PtyScreen screen;
  run.Show(screen);
  EXPECT_EQ(screen.RowText(3).substr(0, 9), "Name? ab ");
  EXPECT_EQ(screen.RowText(6).substr(0, 5), "$ fg ");
  EXPECT_EQ(screen.RowText(7).substr(0, 10), "Name? abc ");
  EXPECT_EQ(DosColour(screen.CellAt(7, 1)), 10);
  EXPECT_EQ(DosColour(screen.CellAt(7, 7)), 11);
  EXPECT_EQ(screen.Cursor(), (ScreenPosition{8, 1}));
}

TEST(ReadLineTest, BreakWritesBreakAtTheEndOfTheLineAndDropsTypeAhead) {
  TerminalRun run(3);
  run.console().PrintText(kPrompt, false);
  EXPECT_THROW(run.ReadTyped("ab\x1b[H\x03zz\r"), BreakKeyPressed);
  EXPECT_FALSE(run.terminal().InputLeft());
  PtyScreen screen;
  run.Show(screen);
  EXPECT_EQ(screen.RowText(3).substr(0, 16), "Name? ab*Break* ");
}

// Standard output redirected, the keys typed at the terminal: the screen shows the echo in
// the colour of standard output, which gets the prompt and the line end but never the
// typed characters.
TEST(ReadLineTest, RedirectedOutputGetsTheLineEndButNotTheEcho) {
  FakeTerminal terminal;
  Console screen_console(AnswerCursorAt(terminal, 3));
  FakeStream out;
  Console output(out);
  Keyboard keyboard(terminal);
  LineReader input{&output, &screen_console, &keyboard};
  output.SetForeground(14);
  output.PrintText("Q? ", false);
  terminal.Type("hi\r");
  EXPECT_EQ(ReadLine(input), "hi");
  output.Flush();
  EXPECT_EQ(out.Written(), "Q? \r\n");
  screen_console.Flush();
  PtyScreen screen;
  screen.PrefillLines(2);
  screen.Feed(terminal.Written());
  EXPECT_EQ(screen.RowText(3).substr(0, 3), "hi ");
  EXPECT_EQ(DosColour(screen.CellAt(3, 1)), 14);
}

TEST(ReadLineTest, BreakWithRedirectedOutputWritesBreakThere) {
  FakeTerminal terminal;
  Console screen_console(AnswerCursorAt(terminal, 3));
  FakeStream out;
  Console output(out);
  Keyboard keyboard(terminal);
  LineReader input{&output, &screen_console, &keyboard};
  output.PrintText("Q? ", false);
  terminal.Type("ab\x1c");
  EXPECT_THROW(ReadLine(input), BreakKeyPressed);
  output.Flush();
  EXPECT_EQ(out.Written(), "Q? *Break*");
}

// Redirected input whose reads note what standard output held by then.
class WatchingInput : public FakeStream {
public:
  WatchingInput(std::string input, const FakeStream& output)
      : FakeStream(std::move(input)), output_(output) {}
  std::optional<std::uint8_t> ReadByte() override {
    output_at_first_read_ = output_at_first_read_.value_or(output_.Written());
    return FakeStream::ReadByte();
  }
  const std::optional<std::string>& OutputAtFirstRead() const { return output_at_first_read_; }

private:
  const FakeStream& output_;
  std::optional<std::string> output_at_first_read_;
};

// Both redirected: nothing is echoed, the prompt is out before the first byte is read, and
// the input is read up to the end of the line and no further.
TEST(ReadLineTest, RedirectedInputAndOutput) {
  FakeStream out;
  Console output(out);
  WatchingInput in("5\rq\r", out);
  Keyboard keyboard(in);
  LineReader input{&output, nullptr, &keyboard};
  output.PrintText("Q? ", false);
  EXPECT_EQ(ReadLine(input), "5");
  EXPECT_EQ(in.OutputAtFirstRead(), "Q? ");
  EXPECT_EQ(in.Unread(), "q\r");
  output.Flush();
  EXPECT_EQ(out.Written(), "Q? \r\n");
}

TEST(ReadLineTest, RedirectedInputIsEchoedOnTheScreen) {
  FakeTerminal terminal;
  Console console(AnswerCursorAt(terminal, 3));
  FakeStream in("h\x08Hi\r");
  Keyboard keyboard(in);
  LineReader input{&console, &console, &keyboard};
  EXPECT_EQ(ReadLine(input), "Hi");
  console.Flush();
  PtyScreen screen;
  screen.PrefillLines(2);
  screen.Feed(terminal.Written());
  EXPECT_EQ(screen.RowText(3).substr(0, 3), "Hi ");
  EXPECT_EQ(screen.Cursor(), (ScreenPosition{4, 1}));
}

} // namespace
} // namespace dockward
