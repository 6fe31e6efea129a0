/*
 * Checks Console from two sides: its own record of cursor, colour and scroll count, and the
 * picture its bytes paint in a terminal emulator. ScreenConsole feeds the emulator what an earlier
 * program left, takes the cursor answer for the fake terminal from it, and only then builds the
 * console, which starts from that answer. Printed output is gathered until a flush, so a test
 * reads the screen after Show, while the console's cursor and scroll count can be checked at once.
 * StreamConsole covers redirected output, where the written bytes themselves are compared.
 */
#include "services/console/console.h"
#include "services/error.h"
#include "support/fake_platform.h"
#include "support/pty_screen.h"
#include "support/raised_error.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace dockward {
namespace {

using test::FakeStream;
using test::FakeTerminal;
using test::PtyScreen;
using test::ScreenPosition;

// ---------------------------------------------------------------------------------------------
// Fixtures

// A terminal that reports its cursor where the emulator's cursor stands after the bytes an
// earlier program left on the screen.
FakeTerminal TerminalReportingCursorOf(PtyScreen& screen, std::string_view earlier) {
  // The earlier bytes must go in before the cursor is read, because the answer is built from the
  // place they leave it.
  screen.Feed(earlier);
  const ScreenPosition cursor = screen.Cursor();
  FakeTerminal terminal;
  // The answer is a cursor position report with the row before the column: "one\r\ntwo\r\nthree"
  // leaves the cursor at row 3, column 6, which gives ESC [ 3 ; 6 R.
  terminal.AnswerCursorRequestsWith("\x1b[" + std::to_string(cursor.row) + ";" +
                                    std::to_string(cursor.col) + "R");
  return terminal;
}

// A console on an 80x25 terminal whose every byte also goes through a real terminal emulator,
// so that a test can look at the screen as a person would.
struct ScreenConsole {
  explicit ScreenConsole(std::string_view earlier = "")
      : terminal(TerminalReportingCursorOf(screen, earlier)), console(terminal) {}

  // Hands what the console gathered to the emulator.
  const PtyScreen& Show() {
    // Nothing reaches the terminal before the flush, so without it the emulator would be given an
    // incomplete picture.
    console.Flush();
    screen.Feed(terminal.Written());
    // The emulator keeps its state between calls. Bytes left here would be played to it a second
    // time by the next Show and would paint the text twice.
    terminal.ClearWritten();
    return screen;
  }
  // Finish sends its closing bytes to the terminal, not to the emulator; the Show after it carries
  // them over.
  const PtyScreen& ShowFinished() {
    console.Finish();
    return Show();
  }

  // The order of these members matters, since members are built in the order of declaration: the
  // initializer of terminal feeds and reads screen, and console talks to terminal while it is
  // being built.
  PtyScreen screen;
  FakeTerminal terminal;
  Console console;
};

// A console on redirected standard output.
struct StreamConsole {
  const std::string& Written() {
    // The flush comes first, as the stream holds only what has been written out, not what the
    // console still gathers.
    console.Flush();
    return stream.Written();
  }

  FakeStream stream;
  Console console{stream};
};

using test::RaisedError;

std::string Text(std::size_t length, char c = 'x') {
  return std::string(length, c);
}

// The place the terminal's cursor shows for the console's cursor: beyond column 80 it stays in
// column 80.
ScreenPosition ShownPlaceOf(CursorPosition cursor) {
  // Column 81 is the console's mark for a full row whose line has not ended yet. The emulator has
  // no such column, so {5, 81} is compared as {5, 80}.
  return {cursor.row, cursor.column > Console::kColumns ? Console::kColumns : cursor.column};
}

// ---------------------------------------------------------------------------------------------
// The integer form and the line-fitting rule

TEST(ConsoleIntegerForm, IsSignDigitsAndOneTrailingBlank) {
  struct Case {
    std::int16_t value;
    std::string_view printed;
  };
  // A number that is not negative gets a blank in the place of the sign, so 7 prints as " 7 " and
  // -5 as "-5 ". The lowest value, -32768, is here because its positive counterpart does not fit
  // in 16 bits.
  const std::vector<Case> cases = {
      {0, " 0 "},         {7, " 7 "},          {-5, "-5 "}, {150, " 150 "},
      {32767, " 32767 "}, {-32768, "-32768 "}, {-1, "-1 "}, {10, " 10 "},
  };
  for (const Case& c : cases) {
    // A fresh console for each value keeps the column count at the start of a line, so that no
    // line break from earlier values gets into the result.
    StreamConsole out;
    out.console.PrintInteger(c.value, false);
    EXPECT_EQ(out.Written(), c.printed) << "value " << c.value;
  }
}

TEST(ConsoleIntegerForm, KeepsItsBlankBeforeFurtherTextAndALineEnd) {
  StreamConsole out;
  out.console.PrintInteger(0, false);
  out.console.PrintText("x", true);
  // The trailing blank belongs to the number and is written even when the line ends right after
  // it.
  out.console.PrintInteger(-32768, true);
  EXPECT_EQ(out.Written(), " 0 x\r\n-32768 \r\n");
}

TEST(ConsoleLineFitting, MovesAnItemThatDoesNotFitToTheNextRow) {
  struct Case {
    int column;
    std::string item;
    CursorPosition after;
  };
  // An item of n bytes fits from column c if c + n - 1 is at most 80. From column 75 six bytes end
  // in column 80 and leave the cursor at 81; seven would end in 81, so they go to row 6 and leave
  // it at column 8. A hundred bytes from column 10 end row 5, fill row 6 and put twenty in row 7,
  // hence {7, 21}. The bell case counts seven bytes and moves down, yet its cursor stops at 7
  // because the bell takes no column.
  const std::vector<Case> cases = {
      {1, Text(1), {5, 2}},
      {1, Text(80), {5, 81}},
      {75, Text(6), {5, 81}},
      {75, Text(7), {6, 8}},
      {75, " 12345 ", {6, 8}},
      {80, Text(1), {5, 81}},
      {80, Text(2), {6, 3}},
      {2, Text(80), {6, 81}},
      // Longer than a row: from column 1 it runs on into the next row, from elsewhere it
      // first ends the current line.
      {1, Text(81), {6, 2}},
      {1, Text(100), {6, 21}},
      {10, Text(100), {7, 21}},
      {81, Text(1), {6, 2}},
      // Every byte counts, also one that moves the cursor or clears nothing.
      {75, Text(6) + "\x07", {6, 7}},
  };
  for (const Case& c : cases) {
    ScreenConsole shown;
    // Row 5 leaves room below, so even the items that end two rows further down do not scroll and
    // the expected rows stay as written.
    shown.console.MoveCursor({5, c.column});
    shown.console.PrintText(c.item, false);
    EXPECT_EQ(shown.console.Cursor(), c.after)
        << "item of " << c.item.size() << " from column " << c.column;
    // The screen is read after Finish, so this also holds that ending the run leaves the visible
    // cursor where the console has it.
    EXPECT_EQ(shown.ShowFinished().Cursor(), ShownPlaceOf(c.after))
        << "item of " << c.item.size() << " from column " << c.column;
  }
}

TEST(ConsoleLineFitting, AHundredCharactersFromColumnOneFillARowAndSpillTwenty) {
  // The two letters mark the break: the a's are exactly one row long, so a break at a wrong column
  // would show a letter in the wrong row.
  const std::string item = Text(80, 'a') + Text(20, 'b');
  ScreenConsole shown;
  shown.console.MoveCursor({3, 1});
  shown.console.PrintText(item, false);
  const PtyScreen& screen = shown.Show();
  EXPECT_EQ(screen.RowText(3), Text(80, 'a'));
  EXPECT_EQ(screen.RowText(4), Text(20, 'b') + Text(60, ' '));
}

TEST(ConsoleLineFitting, AHundredCharactersFromColumnTenStartOnTheNextRow) {
  const std::string item = Text(80, 'a') + Text(20, 'b');
  ScreenConsole shown;
  // Nine characters put the cursor in column 10, where the hundred that follow are too long for
  // the rest of the row.
  shown.console.PrintText("123456789", false);
  shown.console.PrintText(item, false);
  const PtyScreen& screen = shown.Show();
  EXPECT_EQ(screen.RowText(1), "123456789" + Text(71, ' '));
  EXPECT_EQ(screen.RowText(2), Text(80, 'a'));
  EXPECT_EQ(screen.RowText(3), Text(20, 'b') + Text(60, ' '));
}

TEST(ConsoleLineFitting, EightyCharactersAndALineEndMakeOneLine) {
  ScreenConsole shown;
  shown.console.PrintText(Text(80), false);
  EXPECT_EQ(shown.console.Cursor(), (CursorPosition{1, 81}));
  // The full row leaves the cursor at column 81 instead of moving on by itself. The line end
  // therefore finishes row 1 and leads to {2, 1}; had the row wrapped early, this would leave an
  // empty row 2.
  shown.console.EndLine();
  EXPECT_EQ(shown.console.Cursor(), (CursorPosition{2, 1}));
  // The same rule with text and line end in one call: again one row is used, not two.
  shown.console.PrintText(Text(80), true);
  EXPECT_EQ(shown.console.Cursor(), (CursorPosition{3, 1}));
  shown.console.PrintText("y", false);
  const PtyScreen& screen = shown.Show();
  EXPECT_EQ(screen.RowText(1), Text(80));
  EXPECT_EQ(screen.RowText(2), Text(80));
  EXPECT_EQ(screen.RowText(3), "y" + Text(79, ' '));
}

TEST(ConsoleLineFitting, AfterColumnEightyTheNextCharacterStartsTheNextRow) {
  ScreenConsole shown;
  shown.console.PrintText(Text(80), false);
  // The pending break is carried out only now: y goes to column 1 of row 2, and the cursor ends in
  // column 2.
  shown.console.PrintText("y", false);
  EXPECT_EQ(shown.console.Cursor(), (CursorPosition{2, 2}));
  EXPECT_EQ(shown.Show().RowText(2), "y" + Text(79, ' '));
}

TEST(ConsoleLineFitting, AnEmptyTextInColumn81ChangesNothing) {
  ScreenConsole shown;
  shown.console.PrintText(Text(80), false);
  shown.Show();
  // The count is taken after Show, so that the write of the full row is already in it and a
  // further call could come only from the empty text.
  const int calls = shown.terminal.WriteCalls();
  shown.console.PrintText("", false);
  shown.console.Flush();
  EXPECT_EQ(shown.console.Cursor(), (CursorPosition{1, 81}));
  EXPECT_EQ(shown.terminal.WriteCalls(), calls);
}

TEST(ConsoleLineFitting, AnEmptyTextWithALineEndIsAnEmptyLine) {
  ScreenConsole shown;
  shown.console.PrintText("a", true);
  // The first line end leads to row 2 and this one to row 3, so the b lands there and row 2 stays
  // blank.
  shown.console.PrintText("", true);
  shown.console.PrintText("b", false);
  EXPECT_EQ(shown.console.Cursor(), (CursorPosition{3, 2}));
  const PtyScreen& screen = shown.Show();
  EXPECT_EQ(screen.RowText(2), Text(80, ' '));
  EXPECT_EQ(screen.RowText(3), "b" + Text(79, ' '));
}

// ---------------------------------------------------------------------------------------------
// Control bytes

// Exactly these bytes act on a terminal console; every other byte shows its glyph in the
// current colour and moves the cursor one column on.
TEST(ConsoleControlBytes, AreTheOnlyBytesThatShowNoGlyph) {
  const std::vector<int> controls = {7, 9, 10, 11, 12, 13, 28, 29, 30, 31};
  for (int byte = 0; byte < 256; ++byte) {
    ScreenConsole shown;
    // A place away from the edges lets a glyph advance the cursor by one column without wrapping
    // or scrolling.
    shown.console.MoveCursor({5, 10});
    // The colour differs from the start colour, so finding it in the cell proves that this byte
    // painted there.
    shown.console.SetForeground(14);
    shown.console.PrintText(std::string(1, static_cast<char>(byte)), false);
    const test::ScreenCell cell = shown.Show().CellAt(5, 10);
    // It takes all three conditions to tell a glyph from a control. Byte 28 also moves the cursor
    // to column 11 but paints no cell; byte 9 paints the cell in colour 14 but moves on to column
    // 17. A blank such as byte 32 counts as shown, because the cell has been written.
    const bool glyph_shown = !cell.empty && test::DosColour(cell) == 14 &&
                             shown.console.Cursor() == CursorPosition{5, 11};
    const bool is_control = std::find(controls.begin(), controls.end(), byte) != controls.end();
    EXPECT_EQ(glyph_shown, !is_control) << "byte " << byte;
  }
}

TEST(ConsoleControlBytes, MoveTheCursorAsTheModelSaysAndTheScreenShows) {
  struct Case {
    CursorPosition start;
    std::string_view text;
    CursorPosition after;
  };
  // A tab goes to the next of columns 1, 9, 17 and so on: from 8 to 9, from 9 to 17, from 73 to
  // 81. Line feed and carriage return each end a line, so the pair moves down two rows. Bytes 28
  // to 31 move right, left, up and down; right and left carry over into the neighbouring row, as
  // from {5, 1} to {4, 80}, but at the ends of the text area the cursor stays put.
  const std::vector<Case> cases = {
      {{5, 10}, "\x07", {5, 10}},
      {{5, 1}, "\t", {5, 9}},
      {{5, 8}, "\t", {5, 9}},
      {{5, 9}, "\t", {5, 17}},
      {{5, 73}, "\t", {5, 81}},
      {{5, 80}, "\t", {5, 81}},
      {{5, 10}, "\n", {6, 1}},
      {{5, 10}, "\r", {6, 1}},
      {{5, 10}, "\r\n", {7, 1}},
      {{5, 10}, "\x0b", {1, 1}},
      {{5, 10}, "\x0c", {1, 1}},
      {{5, 10}, "\x1c", {5, 11}},
      {{5, 80}, "\x1c", {6, 1}},
      {{24, 80}, "\x1c", {24, 80}},
      {{5, 10}, "\x1d", {5, 9}},
      {{5, 1}, "\x1d", {4, 80}},
      {{1, 1}, "\x1d", {1, 1}},
      {{5, 10}, "\x1e", {4, 10}},
      {{1, 10}, "\x1e", {1, 10}},
      {{5, 10}, "\x1f", {6, 10}},
      {{24, 10}, "\x1f", {24, 10}},
      // Bytes 0 and 8 and the other low bytes are glyphs.
      {{5, 10}, std::string_view("\0", 1), {5, 11}},
      {{5, 10}, "\x08", {5, 11}},
      {{5, 10}, "\x1b", {5, 11}},
  };
  for (const Case& c : cases) {
    ScreenConsole shown;
    shown.console.MoveCursor(c.start);
    shown.console.PrintText(c.text, false);
    // The label reads the last byte, so a text must not be empty. This is why byte 0 is given
    // above with an explicit length: a plain literal would end at it and yield no text.
    const std::string label = "byte " + std::to_string(static_cast<unsigned char>(c.text.back())) +
                              " from row " + std::to_string(c.start.row) + ", column " +
                              std::to_string(c.start.column);
    EXPECT_EQ(shown.console.Cursor(), c.after) << label;
    // No move in the table may scroll, not even right from {24, 80} or down from row 24.
    EXPECT_EQ(shown.console.ScrollCount(), 0) << label;
    EXPECT_EQ(shown.ShowFinished().Cursor(), ShownPlaceOf(c.after)) << label;
  }
}

TEST(ConsoleControlBytes, BellSoundsAndShowsNothing) {
  ScreenConsole shown;
  // The literal is split because a hex escape takes in all hex digits that follow, and b is one:
  // unsplit, it would be a single character instead of a bell and a letter.
  shown.console.PrintText("a\x07"
                          "b",
                          false);
  const PtyScreen& screen = shown.Show();
  EXPECT_EQ(screen.BellCount(), 1);
  EXPECT_EQ(screen.RowText(1), "ab" + Text(78, ' '));
}

TEST(ConsoleControlBytes, TabWritesBlanksInTheCurrentColour) {
  ScreenConsole shown;
  shown.console.PrintText("ab", false);
  shown.console.SetForeground(14);
  // The tab starts in column 3 and stops at 9, so it writes six blanks, columns 3 to 8, and c
  // follows in column 9. The colour was changed after "ab", which is how the loop below can tell
  // that the blanks were painted and not skipped.
  shown.console.PrintText("\tc", false);
  const PtyScreen& screen = shown.Show();
  EXPECT_EQ(screen.RowText(1), "ab      c" + Text(71, ' '));
  for (int column = 3; column <= 9; ++column) {
    EXPECT_EQ(test::DosColour(screen.CellAt(1, column)), 14) << "column " << column;
  }
}

TEST(ConsoleControlBytes, FormFeedClearsTheTextAreaButNotRow25) {
  // The last sequence takes the cursor back to row 3. Left on row 25, it would make the start of
  // the console scroll before the form feed is tried.
  ScreenConsole shown("line 1\r\nline 2\x1b[25;1Hbottom\x1b[3;1H");
  shown.console.PrintText("\x0c"
                          "top",
                          false);
  const PtyScreen& screen = shown.Show();
  EXPECT_EQ(screen.RowText(1), "top" + Text(77, ' '));
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(screen.RowText(row), Text(80, ' ')) << "row " << row;
  }
  EXPECT_EQ(screen.RowText(25), "bottom" + Text(74, ' '));
}

TEST(ConsoleControlBytes, HomeLetsTheNextTextOverwriteRowOne) {
  ScreenConsole shown;
  shown.console.PrintText("first", true);
  // Home moves the cursor without clearing, so X replaces only the f of "first" and the rest of
  // the row stays.
  shown.console.PrintText("second\x0bX", false);
  const PtyScreen& screen = shown.Show();
  EXPECT_EQ(screen.RowText(1), "Xirst" + Text(75, ' '));
  EXPECT_EQ(screen.RowText(2), "second" + Text(74, ' '));
}

// ---------------------------------------------------------------------------------------------
// Scrolling and the start of the run

TEST(ConsoleScrolling, ALineEndOnRow24ScrollsRows1To24AndKeepsTheirColours) {
  // The run starts on row 23. The first line end only moves to row 24; the second has no row left
  // and scrolls, which takes "blue" from row 23 to 22 and "red" from 24 to 23.
  ScreenConsole shown("\x1b[25;1Hprompt\x1b[23;1H");
  shown.console.SetForeground(9);
  shown.console.PrintText("blue", true);
  shown.console.SetForeground(12);
  shown.console.PrintText("red", true);
  EXPECT_EQ(shown.console.ScrollCount(), 1);
  EXPECT_EQ(shown.console.Cursor(), (CursorPosition{24, 1}));
  const PtyScreen& screen = shown.Show();
  EXPECT_EQ(screen.RowText(22), "blue" + Text(76, ' '));
  EXPECT_EQ(screen.RowText(23), "red" + Text(77, ' '));
  EXPECT_EQ(screen.RowText(24), Text(80, ' '));
  EXPECT_EQ(screen.RowText(25), "prompt" + Text(74, ' '));
  EXPECT_EQ(test::DosColour(screen.CellAt(22, 1)), 9);
  EXPECT_EQ(test::DosColour(screen.CellAt(23, 1)), 12);
}

TEST(ConsoleScrolling, Row25StaysWhileManyLinesScrollPast) {
  ScreenConsole shown("\x1b[25;1H$ dockward 5");
  // Forty lines are more than the 24 rows that scroll, so what stands in row 23 at the end got
  // there by scrolling. After the last line end row 24 is the empty one, which puts the last
  // output in row 23.
  for (int line = 1; line <= 40; ++line) {
    shown.console.PrintText("output " + std::to_string(line), true);
  }
  const PtyScreen& screen = shown.Show();
  EXPECT_EQ(screen.RowText(23), "output 40" + Text(71, ' '));
  EXPECT_EQ(screen.RowText(25), "$ dockward 5" + Text(68, ' '));
}

TEST(ConsoleStart, OnRow25ScrollsOnceAndStartsOnRow24InTheSameColumn) {
  // The earlier program left a blue background in force.
  std::string earlier = "\x1b[44m";
  // Twenty-four lines with their line ends fill rows 1 to 24 and leave the cursor on row 25, where
  // the prompt is then written.
  for (int line = 1; line <= 24; ++line) {
    earlier += "line " + std::to_string(line) + "\r\n";
  }
  ScreenConsole shown(earlier + "$ dockward 5");
  // The prompt is 12 characters long, so the cursor stood in column 13. Only the row changes when
  // the start moves up to the text area.
  EXPECT_EQ(shown.console.Cursor(), (CursorPosition{24, 13}));
  EXPECT_EQ(shown.console.ScrollCount(), 1);
  shown.console.PrintText("Port", false);
  const PtyScreen& screen = shown.Show();
  EXPECT_EQ(screen.RowText(1), "line 2" + Text(74, ' '));
  EXPECT_EQ(screen.RowText(23), "line 24" + Text(73, ' '));
  EXPECT_EQ(screen.RowText(24), Text(12, ' ') + "Port" + Text(64, ' '));
  EXPECT_EQ(screen.RowText(25), "$ dockward 5" + Text(68, ' '));
  // Terminals may fill a row that scrolls in with the background in force. Both ends of row 24 are
  // checked, so that the blue of the earlier program shows neither before nor after the new text.
  EXPECT_EQ(screen.CellAt(24, 1).bg_index, 0);
  EXPECT_EQ(screen.CellAt(24, 80).bg_index, 0);
}

TEST(ConsoleStart, WithinTheTextAreaStartsWhereTheCursorStands) {
  ScreenConsole shown("one\r\ntwo\r\nthree");
  EXPECT_EQ(shown.console.Cursor(), (CursorPosition{3, 6}));
  EXPECT_EQ(shown.console.Colour(), Console::kStartColour);
  shown.console.PrintText("!", false);
  const PtyScreen& screen = shown.Show();
  EXPECT_EQ(shown.console.ScrollCount(), 0);
  EXPECT_EQ(screen.RowText(1), "one" + Text(77, ' '));
  EXPECT_EQ(screen.RowText(3), "three!" + Text(74, ' '));
}

TEST(ConsoleStart, WithoutAUsableAnswerStartsOnAFreshBottomRow) {
  struct Case {
    std::string_view name;
    std::string answer;
    int pause_ms;
  };
  // The late answer is well formed and names {5, 5}. Ending at {24, 1} instead shows that the
  // console did not wait for it.
  const std::vector<Case> cases = {
      {"no answer", "", 0},
      {"garbage", "garbage", 0},
      {"a cut answer", "\x1b[12;", 0},
      {"a late answer", "\x1b[5;5R", 5000},
  };
  for (const Case& c : cases) {
    FakeTerminal terminal;
    terminal.TypeAfterPause(c.answer, c.pause_ms);
    Console console(terminal);
    EXPECT_EQ(console.Cursor(), (CursorPosition{24, 1})) << c.name;
    // With the cursor's place unknown, one scroll supplies an empty row 24 to start on, whatever
    // the screen shows.
    EXPECT_EQ(console.ScrollCount(), 1) << c.name;
    console.PrintText("x", false);
    EXPECT_EQ(console.Cursor(), (CursorPosition{24, 2})) << c.name;
  }
}

TEST(ConsoleStart, KeepsKeysTypedAheadOfTheAnswerForTheKeyboard) {
  struct Case {
    std::string_view name;
    std::string typed;
  };
  // The typed bytes stand before the answer in the input. In the last case the console meets ESC [
  // 12 ; directly followed by ESC [ 7 ; 3 R and must still find the answer and give back only the
  // unfinished part.
  const std::vector<Case> cases = {
      {"letters", "5\r"},
      {"an arrow key", "\x1b[Da"},
      {"a lone Esc", "\x1b"},
      {"an unfinished sequence", "\x1b[12;"},
  };
  for (const Case& c : cases) {
    FakeTerminal terminal;
    terminal.Type(c.typed);
    terminal.AnswerCursorRequestsWith("\x1b[7;3R");
    Console console(terminal);
    EXPECT_EQ(console.Cursor(), (CursorPosition{7, 3})) << c.name;
    std::string left;
    // The loop ends when no byte is waiting. It tests whether there is a value, not what the value
    // is, so a byte 0 would not stop it.
    while (const std::optional<std::uint8_t> byte = terminal.ReadByte(0)) {
      left += static_cast<char>(*byte);
    }
    EXPECT_EQ(left, c.typed) << c.name;
  }
}

TEST(ConsoleStart, ACursorBeyondColumn80StandsBeyondTheLine) {
  FakeTerminal terminal({25, 132});
  terminal.AnswerCursorRequestsWith("\x1b[5;100R");
  Console console(terminal);
  // Column 100 is brought back to 81, the mark for a full row, so the next character starts row 6
  // instead of being written past column 80.
  EXPECT_EQ(console.Cursor(), (CursorPosition{5, 81}));
  console.PrintText("x", false);
  EXPECT_EQ(console.Cursor(), (CursorPosition{6, 2}));
}

TEST(ConsoleStart, OnOtherSizesKeepsTheLastRowOutAndBreaksLinesAt80) {
  struct Case {
    TerminalSize size;
    std::string answer;
    int text_rows;
    CursorPosition start;
  };
  // The text area has one row less than the terminal. On 40 rows the answer {40, 100} is out of
  // bounds both ways: row 40 becomes 39 and column 100 becomes 81.
  const std::vector<Case> cases = {
      {{24, 80}, "\x1b[24;5R", 23, {23, 5}},
      {{40, 132}, "\x1b[40;100R", 39, {39, 81}},
      {{40, 132}, "\x1b[10;1R", 39, {10, 1}},
      // A terminal that does not tell its size is taken for 25 rows.
      {{0, 0}, "\x1b[25;1R", 24, {24, 1}},
  };
  for (const Case& c : cases) {
    FakeTerminal terminal(c.size);
    terminal.AnswerCursorRequestsWith(c.answer);
    Console console(terminal);
    EXPECT_EQ(console.TextRows(), c.text_rows) << c.size.rows << " rows";
    EXPECT_EQ(console.Cursor(), c.start) << c.size.rows << " rows";
    console.MoveCursor({1, 1});
    // Even on 132 columns the line breaks after 80, which leaves twenty characters in row 2 and
    // the cursor in column 21.
    console.PrintText(Text(100), false);
    EXPECT_EQ(console.Cursor(), (CursorPosition{2, 21})) << c.size.rows << " rows";
  }
}

// ---------------------------------------------------------------------------------------------
// Colours and glyphs on the screen

TEST(ConsoleColours, EachColourShowsInItsAnsiColourOnBlack) {
  // The console's own order of the 16 colours against the terminal's palette.
  constexpr std::array<int, 16> kAnsiIndexOf = {0, 4,  2,  6,  1, 5,  3,  7,
                                                8, 12, 10, 14, 9, 13, 11, 15};
  ScreenConsole shown;
  for (int colour = 0; colour < 32; ++colour) {
    shown.console.SetForeground(colour);
    shown.console.PrintText("X", false);
  }
  const PtyScreen& screen = shown.Show();
  for (int colour = 0; colour < 32; ++colour) {
    // The 32 letters were printed in order from the top left corner, so colour n stands in column
    // n + 1 of row 1.
    const test::ScreenCell cell = screen.CellAt(1 + colour / 80, 1 + colour % 80);
    // Colours 16 to 31 repeat 0 to 15 with blinking. Colour 20 uses entry 4 of the table, which is
    // ANSI index 1, and must blink.
    EXPECT_EQ(cell.fg_index, kAnsiIndexOf[static_cast<std::size_t>(colour % 16)])
        << "colour " << colour;
    EXPECT_EQ(cell.bg_index, 0) << "colour " << colour;
    EXPECT_EQ(cell.blink, colour >= 16) << "colour " << colour;
  }
}

TEST(ConsoleColours, TheStartColourIsLightGreyWhateverTheScreenShowed) {
  // Bold, red and a blue background are all still in force when the console starts. Setting the
  // foreground alone would not be enough, which is why the three are checked one by one.
  ScreenConsole shown("\x1b[1;31;44mearlier\r\n");
  shown.console.PrintText("x", false);
  const test::ScreenCell cell = shown.Show().CellAt(2, 1);
  EXPECT_EQ(cell.fg_index, 7);
  EXPECT_EQ(cell.bg_index, 0);
  EXPECT_FALSE(cell.bold);
}

TEST(ConsoleColours, AColourOutsideTheRangeRaisesError5AndChangesNothing) {
  // -1 and 32 lie directly outside the permitted 0 to 31; the last two are the ends of the 16-bit
  // range.
  for (int colour : {-1, 32, 100, -32768, 32767}) {
    ScreenConsole shown;
    // A colour other than the start colour is set first; otherwise a refused call that reset the
    // colour would look the same as one that changed nothing.
    shown.console.SetForeground(9);
    EXPECT_EQ(RaisedError([&] { shown.console.SetForeground(colour); }),
              errors::kIllegalFunctionCall)
        << "colour " << colour;
    EXPECT_EQ(shown.console.Colour(), 9) << "colour " << colour;
    shown.console.PrintText("x", false);
    EXPECT_EQ(test::DosColour(shown.Show().CellAt(1, 1)), 9) << "colour " << colour;
  }
}

TEST(ConsoleGlyphs, BytesShowAsTheirCodePage437Glyphs) {
  struct Case {
    std::uint8_t byte;
    std::string_view glyph;
  };
  const std::vector<Case> cases = {
      {0x00, " "},      {0x01, "\u263A"}, {0x06, "\u2660"}, {0x08, "\u25D8"}, {0x0E, "\u266B"},
      {0x1A, "\u2192"}, {0x1B, "\u2190"}, {0x20, " "},      {0x41, "A"},      {0x7F, "\u2302"},
      {0x80, "\u00C7"}, {0x9B, "\u00A2"}, {0xB0, "\u2591"}, {0xC9, "\u2554"}, {0xDB, "\u2588"},
      {0xE0, "\u03B1"}, {0xE1, "\u00DF"}, {0xFB, "\u221A"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  // The bytes are printed as one text and case i is looked up in column i + 1. This works only
  // while the table holds no control byte, since one of those would shift the columns after it.
  ScreenConsole shown;
  std::string text;
  for (const Case& c : cases) {
    text += static_cast<char>(c.byte);
  }
  shown.console.PrintText(text, false);
  const PtyScreen& screen = shown.Show();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(screen.CellAt(1, static_cast<int>(i) + 1).text, cases[i].glyph)
        << "byte " << static_cast<int>(cases[i].byte);
  }
  EXPECT_EQ(screen.Cursor(), (ScreenPosition{1, static_cast<int>(cases.size()) + 1}));
}

TEST(ConsoleGlyphs, EachHighByteTakesOneCell) {
  ScreenConsole shown;
  std::string high;
  for (int byte = 128; byte < 256; ++byte) {
    high += static_cast<char>(byte);
  }
  shown.console.PrintText(high, false);
  // These 128 bytes fill row 1 and put 48 in row 2, hence column 49. The count is of glyphs; the
  // longer encoding of a glyph sent to the terminal must not enter into it.
  EXPECT_EQ(shown.console.Cursor(), (CursorPosition{2, 49}));
  const PtyScreen& screen = shown.Show();
  for (int column = 1; column <= 80; ++column) {
    // Column 1 holds byte 128, so column n holds byte 127 + n.
    EXPECT_FALSE(screen.CellAt(1, column).empty) << "byte " << 127 + column;
  }
  EXPECT_EQ(screen.Cursor(), (ScreenPosition{2, 49}));
}

TEST(ConsoleGlyphs, AnEscapeInATextStartsNoSequence) {
  ScreenConsole shown("keep\r\n");
  // The literal is split before the c because c is a hex digit and would otherwise become part of
  // the escape.
  shown.console.PrintText("A\x1b[31mB\x1b"
                          "c\x1b[2J",
                          true);
  const PtyScreen& screen = shown.Show();
  // Had the last four bytes acted as a sequence, they would have cleared the screen and this row
  // with it.
  EXPECT_EQ(screen.RowText(1), "keep" + Text(76, ' '));
  EXPECT_EQ(screen.RowText(2), "A\u2190[31mB\u2190c\u2190[2J" + Text(67, ' '));
  // Column 7 holds the B that follows the printed "[31m". It would be red if those bytes had
  // reached the terminal as a sequence.
  EXPECT_EQ(test::DosColour(screen.CellAt(2, 7)), Console::kStartColour);
}

// ---------------------------------------------------------------------------------------------
// Gathered output and the end of the run

TEST(ConsoleOutput, IsWrittenInOneCallPerFlush) {
  ScreenConsole shown;
  // Building the console may already write, though at most once as the last check says, so the
  // later counts are taken relative to this one.
  const int calls_at_start = shown.terminal.WriteCalls();
  for (int item = 0; item < 200; ++item) {
    shown.console.SetForeground(item % 16);
    shown.console.PrintInteger(static_cast<std::int16_t>(item), item % 7 == 0);
  }
  EXPECT_EQ(shown.terminal.WriteCalls(), calls_at_start);
  shown.console.Flush();
  EXPECT_EQ(shown.terminal.WriteCalls(), calls_at_start + 1);
  // Nothing was gathered since the last flush, so this one must not call the terminal at all.
  shown.console.Flush();
  EXPECT_EQ(shown.terminal.WriteCalls(), calls_at_start + 1);
  shown.console.Finish();
  EXPECT_EQ(shown.terminal.WriteCalls(), calls_at_start + 2);
  EXPECT_LE(calls_at_start, 1);
}

// A signal that ends the run ends the line first where the cursor may stand past a row's start,
// also while the bytes that put it there are being written or just were.
TEST(ConsoleOutput, TellsTheTerminalWhereALineIsLeftOpenBeforeWritingIt) {
  ScreenConsole shown;
  shown.console.PrintText("prompt ?", false);
  shown.console.Flush();
  EXPECT_TRUE(shown.terminal.CursorMidRowDuringWrite());
  EXPECT_TRUE(shown.terminal.CursorMidRow());
  // While this line end is being written the cursor may still stand after the prompt. The mark
  // therefore has to hold during the write and may be dropped only after it.
  shown.console.PrintText("", true);
  shown.console.Flush();
  EXPECT_TRUE(shown.terminal.CursorMidRowDuringWrite());
  EXPECT_FALSE(shown.terminal.CursorMidRow());
  shown.console.PrintText("line", true);
  shown.console.Flush();
  EXPECT_FALSE(shown.terminal.CursorMidRow());
}

TEST(ConsoleFinish, ResetsTheScrollingRegionAndShowsTheCursor) {
  ScreenConsole shown("\x1b[25;1Hbottom");
  shown.console.PrintText("text", false);
  // The cursor is hidden during the run, so finding it visible after Finish shows that Finish
  // turned it on.
  EXPECT_FALSE(shown.Show().CursorVisible());
  shown.console.SetForeground(12);
  shown.console.PrintText("!", false);
  const PtyScreen& screen = shown.ShowFinished();
  EXPECT_TRUE(screen.CursorVisible());
  // The start moved the cursor from {25, 7} to {24, 7}; five characters later it stands in column
  // 12.
  EXPECT_EQ(screen.Cursor(), (ScreenPosition{24, 12}));
  // A line feed on row 25 scrolls the whole screen once no region is left.
  shown.screen.Feed("\x1b[25;1H\n");
  // With the region still set, row 25 would have stayed where it was. Its move to row 24, and that
  // of "text!" to row 23, proves that the whole screen scrolls again.
  EXPECT_EQ(shown.screen.RowText(24), "bottom" + Text(74, ' '));
  EXPECT_EQ(shown.screen.RowText(23), Text(6, ' ') + "text!" + Text(69, ' '));
}

// After a stop the shell has had the terminal, with the whole screen scrolling, and may have
// left the cursor anywhere. Once the screen is set up again the cursor stands inside the text
// area, where it was unless that was the last row, and a line end scrolls the text area alone.
TEST(ConsoleResume, PutsTheCursorInsideTheTextAreaWhereverTheShellLeftIt) {
  struct Case {
    std::string_view shell;
    ScreenPosition cursor;
    std::string_view row_24;
  };
  // Pads a text to a full row for comparison. The text must not exceed 80 characters, since the
  // unsigned subtraction would wrap round to a huge length.
  const auto Row = [](std::string_view text) {
    return std::string(text) + Text(80 - text.size(), ' ');
  };
  const std::vector<Case> cases = {
      {"\x1b[10;1H$ fg", {10, 5}, ""},
      {"\x1b[24;1H$ fg", {24, 5}, "$ fg"},
      // The screen scrolls once, as when the run starts there.
      {"\x1b[25;1H$ fg", {24, 5}, "$ fg"},
  };
  for (const Case& c : cases) {
    ScreenConsole shown;
    shown.console.PrintText("answer", false);
    shown.Show();
    shown.screen.Feed(TerminalRestoreSequence());
    // This plays the shell after the restore sequence has given it the whole screen: it clears the
    // screen and leaves its prompt, and with it the cursor, on the row under test.
    shown.screen.Feed(std::string("\x1b[2J") + std::string(c.shell));
    shown.screen.Feed(shown.terminal.ResumeSequence());
    EXPECT_EQ(shown.screen.Cursor(), c.cursor) << c.shell;
    EXPECT_EQ(shown.screen.RowText(24), Row(c.row_24)) << c.shell;
    // A line feed on row 24 tells whether the region is back. With it, row 24 moves up to 23 and
    // row 25 keeps "bottom"; without it the cursor would merely step down to row 25 and nothing
    // would scroll.
    shown.screen.Feed("\x1b[25;1Hbottom\x1b[24;1H\n");
    EXPECT_EQ(shown.screen.RowText(23), Row(c.row_24)) << c.shell;
    EXPECT_EQ(shown.screen.RowText(25), Row("bottom")) << c.shell;
  }
}

// A stop in the middle of the output: the shell writes in its own colours, and what the run
// writes after it continues is in the run's colour again, though that colour did not change.
TEST(ConsoleResume, AStopInTheMiddleOfTheOutputGivesTheShellItsColoursAndTheRunItsOwnBack) {
  ScreenConsole shown;
  shown.console.SetForeground(9);
  shown.console.PrintText("before", false);
  shown.Show();
  shown.screen.Feed(shown.terminal.StopSequence());
  shown.screen.Feed("$");
  shown.terminal.StopAndContinue();
  // The stop itself must not show up as a key.
  ASSERT_EQ(shown.terminal.ReadByte(0), std::nullopt);
  shown.screen.Feed(shown.terminal.ResumeSequence());
  shown.console.PrintText("after", false);
  shown.Show();
  // "before" takes columns 1 to 6, so the shell's $ is in column 7 and "after" begins in 8. The -1
  // is no palette index: the $ carries none of the run's colours.
  EXPECT_EQ(shown.screen.CellAt(1, 7).fg_index, -1);
  EXPECT_EQ(DosColour(shown.screen.CellAt(1, 8)), 9);
  EXPECT_EQ(shown.screen.RowText(1).substr(0, 12), "before$after");
}

// ---------------------------------------------------------------------------------------------
// Redirected standard output

TEST(ConsoleStream, WritesTheBytesThemselvesWithCarriageReturnAndLineFeed) {
  struct Case {
    std::vector<std::string> lines;
    std::string written;
  };
  // A lone line feed or carriage return is written as the pair. The text "\r\n" thus makes two
  // line ends, and the requested one makes three.
  const std::vector<Case> cases = {
      {{"a\nb"}, "a\r\nb\r\n"},
      {{"a\rb"}, "a\r\nb\r\n"},
      {{"\r\n"}, "\r\n\r\n\r\n"},
      {{""}, "\r\n"},
      {{Text(80)}, Text(80) + "\r\n"},
      {{Text(81)}, Text(80) + "\r\nx\r\n"},
      // A line end inside a text starts the column count afresh.
      {{"abc\n" + Text(80)}, "abc\r\n" + Text(80) + "\r\n"},
  };
  for (const Case& c : cases) {
    StreamConsole out;
    for (const std::string& line : c.lines) {
      out.console.PrintText(line, true);
    }
    EXPECT_EQ(out.Written(), c.written);
  }
}

TEST(ConsoleStream, FitsItemsIntoItsOwnColumnCount) {
  StreamConsole out;
  out.console.PrintText(Text(75, 'a'), false);
  out.console.PrintText(Text(5, 'b'), false);
  out.console.PrintText("c", false);
  // The a's and b's fill 80 columns exactly, so c starts a line. This number takes 7 columns and
  // leaves the count at 9; the 75 d's would end in column 83 and start another line, where "-1 "
  // still fits from column 76.
  out.console.PrintInteger(12345, false);
  out.console.PrintText(Text(75, 'd'), false);
  out.console.PrintInteger(-1, true);
  EXPECT_EQ(out.Written(),
            Text(75, 'a') + Text(5, 'b') + "\r\nc 12345 \r\n" + Text(75, 'd') + "-1 \r\n");
}

TEST(ConsoleStream, PassesEveryOtherByteUnchangedAndAddsNoSequences) {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) {
    // Both bytes end a line and would be written as a pair, so they are left out of the bytes that
    // must pass unchanged.
    if (byte != '\n' && byte != '\r') {
      bytes += static_cast<char>(byte);
    }
  }
  StreamConsole out;
  // The colour, bell and cursor calls below must leave no trace in the stream, and Finish must add
  // no line end.
  out.console.SetForeground(12);
  out.console.PrintText(bytes, false);
  out.console.SetForeground(25);
  out.console.Bell();
  out.console.ShowCursor(true);
  out.console.HideCursor();
  out.console.Finish();
  std::string expected;
  // The 254 bytes make pieces of 80, 80, 80 and 14 with a line end between them. Bytes such as
  // bell and tab count as one column here, unlike on a terminal.
  for (std::size_t start = 0; start < bytes.size(); start += 80) {
    expected += (start > 0 ? "\r\n" : "") + bytes.substr(start, 80);
  }
  EXPECT_EQ(out.stream.Written(), expected);
}

} // namespace
} // namespace dockward
