#include "services/input/line_reader.h"

#include "services/error.h"
#include "services/input/line_edit_rules.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dockward {

namespace {

constexpr std::string_view kBreakText = "*Break*";

// ---- The echo ------------------------------------------------------------------------------

// The typed line as it stands on the screen. Its first cell is where the prompt left the
// cursor; the line wraps at column 80 and moves up a row each time the text area scrolls.
// Without a screen (standard input and output both redirected) nothing is echoed.
class Echo {
public:
  explicit Echo(Console* screen)
      : screen_(screen), start_(screen != nullptr ? screen->Cursor() : CursorPosition{}),
        start_scrolls_(screen != nullptr ? screen->ScrollCount() : 0),
        prompt_(screen != nullptr ? screen->RowSoFar() : std::vector<ShownRun>{}) {}

  // Draws the line again from where the key changed it and blanks the cells of characters
  // it no longer has. What has scrolled off the top of the text area is not drawn again:
  // drawing it at the top row instead would push the rest of the line a row down.
  void Redraw(const LineState& state, const EditResult& result) {
    if (screen_ == nullptr) {
      return;
    }
    const std::size_t length = state.line.size();
    const std::size_t end = std::max(length, result.old_length);
    const std::size_t from = std::max(result.redraw_from, FirstShownIndex());
    if (from >= end) {
      return;
    }
    screen_->MoveCursor(PlaceOf(from, true));
    screen_->WriteGlyphs(std::string_view(state.line).substr(std::min(from, length)));
    screen_->WriteGlyphs(std::string(end - std::max(from, length), ' '));
  }

  void PlaceCursor(const LineState& state) {
    if (screen_ != nullptr) {
      screen_->MoveCursor(PlaceOf(state.cursor, state.cursor == state.line.size()));
    }
  }

  void EndLine(const LineState& state) {
    if (screen_ != nullptr) {
      PlaceCursor(state);
      screen_->EndLine();
    }
  }

  void Bell() {
    if (screen_ != nullptr) {
      screen_->Bell();
    }
  }

  // After a stop or a change of the terminal's size the whole line is drawn again: in its
  // place, or where the console now goes on when the shell has written below it meanwhile,
  // behind the prompt or question drawn again.
  void Resume(const LineState& state, TerminalChange change) {
    if (screen_ == nullptr) {
      return;
    }
    if (screen_->Resume(change)) {
      DrawPromptAgain();
      start_ = screen_->Cursor();
      start_scrolls_ = screen_->ScrollCount();
    }
    Redraw(state, EditResult{EditOutcome::kTyping, 0, state.line.size()});
    PlaceCursor(state);
  }

private:
  void DrawPromptAgain() {
    const int colour = screen_->Colour();
    for (const ShownRun& run : prompt_) {
      screen_->SetForeground(run.colour);
      screen_->WriteGlyphs(run.bytes);
    }
    screen_->SetForeground(colour);
  }

  // The row of the line's first cell; below 1 once it has scrolled off the text area.
  int StartRow() const {
    return start_.row - static_cast<int>(screen_->ScrollCount() - start_scrolls_);
  }

  // The first character whose row is still in the text area.
  std::size_t FirstShownIndex() const {
    const int rows_gone = 1 - StartRow();
    const int first = rows_gone * Console::kColumns - (start_.column - 1);
    return first > 0 ? static_cast<std::size_t>(first) : 0;
  }

  // The cell of the character at index. A place just past a character in column 80 is
  // beyond that row (column 81) rather than at the start of the next one, which may not
  // exist yet; writing from there wraps and scrolls as printed text does. At the top of
  // the text area there is no row above to be beyond.
  CursorPosition PlaceOf(std::size_t index, bool beyond_row) const {
    const int offset = start_.column - 1 + static_cast<int>(index);
    CursorPosition place{StartRow() + offset / Console::kColumns, offset % Console::kColumns + 1};
    if (beyond_row && offset > 0 && place.column == 1 && place.row > 1) {
      place = {place.row - 1, Console::kColumns + 1};
    }
    return place;
  }

  Console* screen_;
  CursorPosition start_;
  long start_scrolls_;
  // What the row showed before the line's first cell.
  std::vector<ShownRun> prompt_;
};

// ---- Reading -------------------------------------------------------------------------------

// Everything gathered for standard output and the screen goes out before the wait, and the
// cursor shows only while a person at the terminal is to type.
KeyOrChange AwaitKey(const LineReader& input, bool insert_mode) {
  Console* const screen = input.screen;
  const bool person_types = screen != nullptr && input.keyboard->FromTerminal();
  if (person_types) {
    screen->ShowCursor(insert_mode);
  }
  input.output->Flush();
  if (screen != nullptr && screen != input.output) {
    screen->Flush();
  }
  const KeyOrChange key = input.keyboard->NextKey();
  if (person_types) {
    screen->HideCursor();
  }
  return key;
}

// A redirected standard output gets the line end too, so that what it holds has the same
// lines as the screen, though never the typed characters.
void FinishLine(const LineReader& input, Echo& echo, const LineState& state) {
  echo.EndLine(state);
  if (input.output != input.screen) {
    input.output->EndLine();
  }
}

[[noreturn]] void BreakLine(const LineReader& input, Echo& echo, LineState& state) {
  input.keyboard->DiscardTypeAhead();
  state.cursor = state.line.size();
  echo.PlaceCursor(state);
  input.output->PrintText(kBreakText, false);
  throw BreakKeyPressed{};
}

} // namespace

std::string ReadLine(LineReader& input) {
  if (input.screen != nullptr && input.screen != input.output) {
    input.screen->SetForeground(input.output->Colour());
  }
  Echo echo(input.screen);
  LineState state;
  while (true) {
    const KeyOrChange key = AwaitKey(input, state.insert);
    if (const auto* change = std::get_if<TerminalChange>(&key)) {
      echo.Resume(state, *change);
      continue;
    }
    const EditResult result = ApplyKey(state, std::get<Key>(key));
    switch (result.outcome) {
    case EditOutcome::kFinished:
      FinishLine(input, echo, state);
      return state.line;
    case EditOutcome::kBreak:
      BreakLine(input, echo, state);
    case EditOutcome::kBell:
      echo.Bell();
      break;
    case EditOutcome::kTyping:
      echo.Redraw(state, result);
      echo.PlaceCursor(state);
      break;
    }
  }
}

} // namespace dockward
