// Arbitrary key bytes into the line editor at a terminal, line after line until the keys run
// out or the break key ends the run. Every key keeps the line at 255 characters or fewer and
// the cursor inside it; ReadLine gives the lines that the editing rules give for the same
// keys; the screen shows each line where it was typed, with nothing left behind it; and
// nothing reaches the terminal but the console's own sequences and glyphs.

#include "emulated_screen.h"
#include "fuzz_checks.h"
#include "line_editor_case.h"
#include "services/codepage/cp437.h"
#include "services/console/console.h"
#include "services/error.h"
#include "services/input/keyboard.h"
#include "services/input/line_edit_rules.h"
#include "services/input/line_reader.h"
#include "support/fake_platform.h"
#include "terminal_output.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dockward::fuzzing {

namespace {

// Longer than any wait of the key decoder, so a burst never runs into the next one.
constexpr int kPauseBetweenBurstsMs = 1000;
constexpr int kColumns = 80;

struct TypedLines {
  std::vector<std::string> lines;
  // How long each line was at its longest while it was typed.
  std::vector<std::size_t> longest;
  bool broken = false; // the break key ended the typing
};

void TypeBursts(test::FakeTerminal& terminal, const LineEditorCase& input) {
  for (const std::string& burst : input.bursts) {
    terminal.TypeAfterPause(burst, kPauseBetweenBurstsMs);
  }
}

// The lines that the editing rules alone give for the keys, each key checked on its way.
TypedLines EditWithoutScreen(const LineEditorCase& input) {
  test::FakeTerminal terminal;
  TypeBursts(terminal, input);
  Keyboard keyboard(terminal);
  TypedLines typed;
  LineState state;
  std::size_t longest = 0;
  try {
    while (true) {
      const EditOutcome outcome = ApplyKey(state, std::get<Key>(keyboard.NextKey())).outcome;
      Require(state.line.size() <= kMaxLineLength, "the line never grows past 255");
      Require(state.cursor <= state.line.size(), "the cursor stays inside the line");
      longest = std::max(longest, state.line.size());
      if (outcome == EditOutcome::kBreak) {
        typed.broken = true;
        return typed;
      }
      if (outcome == EditOutcome::kFinished) {
        typed.lines.push_back(state.line);
        typed.longest.push_back(longest);
        state = LineState{};
        longest = 0;
      }
    }
  } catch (const RunError& error) {
    Require(error.Number() == errors::kInputPastEnd, "keys end only with error 62");
  }
  return typed;
}

// The cell of the index-th character of a line whose echo began at start, after the text
// area has scrolled scrolled times since.
CursorPosition CellOf(CursorPosition start, long scrolled, std::size_t index) {
  const int offset = start.column - 1 + static_cast<int>(index);
  return {start.row - static_cast<int>(scrolled) + offset / kColumns, offset % kColumns + 1};
}

// The line stands in its cells as glyphs, and the cells it covered while it was longer are
// blank again: a character the line no longer has was erased from the screen too.
void RequireShownLine(const EmulatedScreen& screen, const Console& console, CursorPosition start,
                      long scrolled, const std::string& line, std::size_t longest) {
  for (std::size_t index = 0; index < std::max(line.size(), longest); ++index) {
    const CursorPosition cell = CellOf(start, scrolled, index);
    if (cell.row > console.TextRows()) {
      break;
    }
    if (cell.row < 1) {
      continue;
    }
    if (index < line.size()) {
      const char32_t glyph = GlyphOf(static_cast<std::uint8_t>(line[index]));
      Require(screen.CharAt(cell.row, cell.column) == glyph, "the screen shows the typed line");
    } else {
      Require(screen.IsBlank(cell.row, cell.column), "nothing is left behind the line");
    }
  }
}

void RequireEmptyLastRow(const EmulatedScreen& screen, const Console& console, int rows) {
  if (console.TextRows() == rows) {
    return;
  }
  for (int column = 1; column <= kColumns; ++column) {
    Require(screen.IsBlank(rows, column), "the row below the text area stays empty");
  }
}

// The same keys typed at the terminal through ReadLine; expected gives the lines' longest
// lengths.
TypedLines EditOnScreen(const LineEditorCase& input, const TypedLines& expected) {
  const int rows = 2 + input.terminal_rows % 39;
  test::FakeTerminal terminal(TerminalSize{rows, kColumns});
  terminal.AnswerCursorRequestsWith("\x1b[" + std::to_string(1 + input.start_row % rows) + ";" +
                                    std::to_string(1 + input.start_column % 85) + "R");
  EmulatedScreen screen(rows, kColumns);
  Console console(terminal);
  TypeBursts(terminal, input);
  Keyboard keyboard(terminal);
  LineReader line_input{&console, &console, &keyboard};
  const std::string prompt(input.prompt_length % 100, '?');
  std::size_t shown = 0;
  TypedLines typed;
  try {
    while (true) {
      console.PrintText(prompt, false);
      const CursorPosition start = console.Cursor();
      const long scrolls_before = console.ScrollCount();
      const std::string line = ReadLine(line_input);
      Require(line.size() <= kMaxLineLength, "ReadLine gives at most 255 characters");
      typed.lines.push_back(line);

      console.Flush();
      screen.Feed(std::string_view(terminal.Written()).substr(shown));
      shown = terminal.Written().size();
      const std::size_t number = typed.lines.size() - 1;
      const std::size_t longest =
          number < expected.longest.size() ? expected.longest[number] : line.size();
      RequireShownLine(screen, console, start, console.ScrollCount() - scrolls_before, line,
                       longest);
      RequireEmptyLastRow(screen, console, rows);
      const CursorPosition cursor = console.Cursor();
      Require(cursor.row >= 1 && cursor.row <= console.TextRows() && cursor.column == 1,
              "the next output starts in column 1 of a row of the text area");
    }
  } catch (const RunError& error) {
    Require(error.Number() == errors::kInputPastEnd, "keys end only with error 62");
  } catch (const BreakKeyPressed&) {
    typed.broken = true;
  }
  console.Finish();
  RequireOwnOutputOnly(terminal.Written());
  return typed;
}

} // namespace

} // namespace dockward::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dockward::fuzzing;
  const LineEditorCase input = DecodeLineEditorCase({data, size});
  const TypedLines expected = EditWithoutScreen(input);
  const TypedLines typed = EditOnScreen(input, expected);
  Require(typed.lines == expected.lines, "ReadLine gives the lines the editing rules give");
  Require(typed.broken == expected.broken, "ReadLine ends as the editing rules do");
  return 0;
}
