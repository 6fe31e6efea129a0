#include "services/console/console.h"

#include "services/codepage/cp437.h"
#include "services/console/control_bytes.h"
#include "services/error.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <optional>

namespace dockward {

namespace {

// ---------------------------------------------------------------------------------------------
// Terminal sequences

// The console's 16 colours in its own order, as ANSI foreground numbers.
constexpr std::array<int, 16> kAnsiForeground = {30, 34, 32, 36, 31, 35, 33, 37,
                                                 90, 94, 92, 96, 91, 95, 93, 97};
constexpr int kBlinkingColours = 16;

constexpr std::string_view kCursorRequest = "\x1b[6n";
constexpr std::string_view kNoLineWrap = "\x1b[?7l";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kUnderlineCursor = "\x1b[3 q";
constexpr std::string_view kBlockCursor = "\x1b[1 q";
constexpr std::string_view kEraseRow = "\x1b[2K";
constexpr std::string_view kDefaultColours = "\x1b[0m";

// The pieces that undo the set-up above when the run ends, in the order they are sent.
constexpr std::string_view kSaveCursor = "\x1b"
                                         "7";
constexpr std::string_view kWholeScreenScrolls = "\x1b[r";
constexpr std::string_view kRestoreCursor = "\x1b"
                                            "8";
constexpr std::string_view kLineWrap = "\x1b[?7h";
constexpr std::string_view kDefaultCursorShape = "\x1b[0 q";
// Down a row, scrolling at the foot of the region, and up a row, never beyond its top; both
// keep the column and, unlike a line feed, pass the terminal's output processing untouched.
constexpr std::string_view kIndex = "\x1b"
                                    "D";
constexpr std::string_view kCursorUp = "\x1b[A";
constexpr std::array<std::string_view, 6> kRestorePieces = {
    // Resetting the scrolling region moves the cursor home; it is put back behind the output.
    kSaveCursor,
    // Undoes the scrolling region that keeps the terminal's last row out of the text area.
    kWholeScreenScrolls,
    kRestoreCursor,
    // Undoes kNoLineWrap.
    kLineWrap,
    // Undoes the line editor's underline and block cursors.
    kDefaultCursorShape,
    // Undoes kHideCursor.
    kShowCursor,
};

// A terminal on the far end of a slow link may answer late; a late answer is swallowed by the
// key decoder as an unknown key.
constexpr auto kCursorAnswerTimeout = std::chrono::milliseconds(250);

// The bytes that act instead of showing a glyph, one bit each (every control byte is below 32):
// on a terminal every control byte, on redirected output only the line ends, while the others
// go out as they are.
constexpr std::uint32_t ActingBytes(bool on_terminal) {
  std::uint32_t bits = 0;
  for (const ControlByte control : kControlBytes) {
    if (on_terminal || IsLineEnd(control)) {
      bits |= std::uint32_t{1} << static_cast<int>(control);
    }
  }
  return bits;
}

void AppendNumber(std::string& out, int value) {
  std::array<char, 12> digits{};
  const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

// The answer "ESC [ row ; column R" to a cursor position request, if it is one.
std::optional<CursorPosition> ParseCursorAnswer(std::string_view answer) {
  if (answer.size() < 6 || answer[1] != '[' || answer.back() != 'R') {
    return std::nullopt;
  }
  const char* last = answer.data() + answer.size() - 1;
  int row = 0;
  int column = 0;
  auto [after_row, row_error] = std::from_chars(answer.data() + 2, last, row);
  if (row_error != std::errc() || after_row == last || *after_row != ';') {
    return std::nullopt;
  }
  auto [after_column, column_error] = std::from_chars(after_row + 1, last, column);
  if (column_error != std::errc() || after_column != last || row < 1 || column < 1) {
    return std::nullopt;
  }
  return CursorPosition{row, column};
}

// The answer at the end of what has arrived: from the last escape to a final "R".
std::optional<CursorPosition> AnswerAtEnd(std::string_view received) {
  const std::size_t start = received.rfind(static_cast<char>(kEscape));
  if (start == std::string_view::npos || received.back() != 'R') {
    return std::nullopt;
  }
  return ParseCursorAnswer(received.substr(start));
}

// Waits a short while for the answer to a cursor position request. Whatever else arrives
// before it, keys typed ahead, goes back to the terminal for the line editor.
std::optional<CursorPosition> ReadCursorAnswer(Terminal& terminal) {
  const auto deadline = std::chrono::steady_clock::now() + kCursorAnswerTimeout;
  std::string received;
  std::optional<CursorPosition> position;
  while (!position) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const std::optional<std::uint8_t> byte =
        left.count() > 0 ? terminal.ReadByte(static_cast<int>(left.count())) : std::nullopt;
    if (!byte) {
      break;
    }
    received += static_cast<char>(*byte);
    position = AnswerAtEnd(received);
  }
  if (position) {
    received.erase(received.rfind(static_cast<char>(kEscape)));
  }
  if (!received.empty()) {
    terminal.PutBack(received);
  }
  return position;
}

// What sets the screen up again when the run continues after a stop. The shell may have left
// the cursor on the last row, below the text area, where no line end scrolls: with the whole
// screen scrolling, the cursor goes a row down and back up. Above the last row that leaves it
// where it was; on the last row the screen scrolls once and the cursor ends a row higher,
// inside the text area, as when the run starts there. Setting the scrolling region homes the
// cursor, so it is saved around each change of the region.
std::string ResumeSequence(std::string_view text_area) {
  std::string resume(kNoLineWrap);
  if (!text_area.empty()) {
    resume.append(kSaveCursor).append(kWholeScreenScrolls).append(kRestoreCursor);
    resume.append(kIndex).append(kCursorUp);
    resume.append(kSaveCursor).append(text_area).append(kRestoreCursor);
  }
  resume.append(kHideCursor);
  return resume;
}

// The scrolling region alone, for a terminal whose rows changed after the rest of the set-up
// was sent: the text area, or the whole screen on a terminal of one row.
std::string ScrollingRegionSequence(std::string_view text_area) {
  std::string region(kSaveCursor);
  region.append(text_area.empty() ? kWholeScreenScrolls : text_area).append(kRestoreCursor);
  return region;
}

} // namespace

std::string_view TerminalRestoreSequence() {
  static const std::string sequence = [] {
    std::string joined;
    for (std::string_view piece : kRestorePieces) {
      joined += piece;
    }
    return joined;
  }();
  return sequence;
}

// At a stop the shell goes on in its own colours; the run's come back as it continues.
std::string_view TerminalStopSequence() {
  static const std::string sequence =
      std::string(TerminalRestoreSequence()) + std::string(kDefaultColours);
  return sequence;
}

// ---------------------------------------------------------------------------------------------
// Construction and the end of the run

Console::Console(Terminal& terminal)
    : terminal_(&terminal), stream_(nullptr), text_rows_(24), acting_bytes_(ActingBytes(true)) {
  StartOnTerminal();
}

Console::Console(Stream& stream)
    : terminal_(nullptr), stream_(&stream), text_rows_(24), acting_bytes_(ActingBytes(false)) {}

// The run's own end has finished the console already; here only when something unforeseen
// (running out of memory) skipped it, and a reader that went away is then no news to tell.
Console::~Console() {
  try {
    Finish();
  } catch (const OutputReaderGone&) {
  }
}

// The text area is every row of the terminal but the last, as on the 25-row console the
// program was made for; starting on that last row scrolls the text area up once.
void Console::StartOnTerminal() {
  const std::string text_area = FitTerminalSize();
  terminal_->Write(kCursorRequest);
  const CursorPosition start =
      ReadCursorAnswer(*terminal_).value_or(CursorPosition{terminal_rows_, 1});
  Emit(kNoLineWrap);
  Emit(kHideCursor);
  Emit(text_area);
  EnterAt(start);
}

// The text area for the terminal's size now, and what a stop and a resume send for it. Gives
// the scrolling region that keeps the last row out of the text area; empty for a terminal of
// one row.
std::string Console::FitTerminalSize() {
  const TerminalSize size = terminal_->Size();
  terminal_rows_ = size.rows > 0 ? size.rows : 25;
  terminal_columns_ = size.columns;
  text_rows_ = terminal_rows_ >= 2 ? terminal_rows_ - 1 : 1;
  std::string text_area;
  if (text_rows_ < terminal_rows_) {
    text_area = "\x1b[1;";
    AppendNumber(text_area, text_rows_);
    text_area += 'r';
  }
  terminal_->SetStopSequences(TerminalStopSequence(), ResumeSequence(text_area));
  return text_area;
}

// Output goes on from start; a cursor below the text area scrolls it up once and goes on in
// its last row.
void Console::EnterAt(CursorPosition start) {
  cursor_ = {start.row, start.column > kColumns ? kColumns + 1 : start.column};
  if (cursor_.row > text_rows_) {
    cursor_.row = text_rows_;
    EmitCursorTo(text_rows_, 1);
    // The row the scroll brings in takes the background in force, which until now is the
    // one the previous program left.
    EmitColour();
    Emit("\n");
    ++scroll_count_;
    terminal_row_ = text_rows_;
    terminal_column_ = 1;
  }
}

// A terminal that changed its size may have moved its rows, into its scrollback or out of it,
// and the cursor with them: then the cursor is on another row in the same column, and what
// stands above it has moved as if the text area had scrolled. Where the column differs too,
// the terminal cut the row at its new width, and output goes on at the places it would have.
bool Console::Resume(TerminalChange change) {
  if (terminal_ == nullptr) {
    return false;
  }
  Flush();
  const CursorPosition left{terminal_row_, terminal_column_};
  const std::optional<CursorPosition> now = SetUpAgainAndAskCursor(change);
  if (change == TerminalChange::kResized) {
    if (now && now->column == left.column) {
      scroll_count_ += left.row - now->row;
      cursor_.row += now->row - left.row;
    }
    cursor_.row = std::clamp(cursor_.row, 1, text_rows_);
    return false;
  }
  if (!now || *now == left) {
    cursor_.row = std::min(cursor_.row, text_rows_);
    return false;
  }
  EnterAt(*now);
  row_so_far_.clear();
  if (cursor_.column > 1) {
    EndLine();
  }
  return true;
}

// Sets the screen up for the terminal's size now and asks where the cursor stands. Taken again,
// the run has had the screen set up for the rows it had, which only the scrolling region
// depends on: for other rows that alone is set again, so the screen is set up once. An answer
// given while the size changed once more belongs to another screen, and the screen is set up
// and asked again.
std::optional<CursorPosition> Console::SetUpAgainAndAskCursor(TerminalChange change) {
  constexpr int kMostAttempts = 4;
  std::optional<CursorPosition> now;
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    const int rows_set_up = terminal_rows_;
    const std::string text_area = FitTerminalSize();
    if (change == TerminalChange::kResized || attempt > 0) {
      Emit(ResumeSequence(text_area));
    } else if (terminal_rows_ != rows_set_up) {
      Emit(ScrollingRegionSequence(text_area));
    }
    terminal_row_ = 0;
    terminal_column_ = 0;
    emitted_colour_ = -1;
    EmitColour();
    Flush();
    terminal_->Write(kCursorRequest);
    now = ReadCursorAnswer(*terminal_);
    if (now) {
      terminal_row_ = now->row;
      terminal_column_ = now->column <= kColumns ? now->column : 0;
    }
    const TerminalSize size = terminal_->Size();
    if (size.rows <= 0 || (size.rows == terminal_rows_ && size.columns == terminal_columns_)) {
      break;
    }
  }
  return now;
}

void Console::Finish() {
  if (finished_) {
    return;
  }
  finished_ = true;
  if (terminal_ != nullptr) {
    PlaceTerminalCursor();
    Emit(TerminalRestoreSequence());
  }
  Flush();
}

void Console::Flush() {
  if (pending_.empty()) {
    return;
  }
  if (terminal_ != nullptr) {
    // A signal that ends the run may come as soon as the bytes are out: the line is to be ended
    // for the shell's report from then on.
    const bool ends_mid_row = terminal_column_ != 1;
    if (ends_mid_row) {
      terminal_->SetCursorMidRow(true);
    }
    terminal_->Write(pending_);
    terminal_->SetCursorMidRow(ends_mid_row);
  } else if (!reader_gone_ && stream_->Write(pending_) == StreamWrite::kReaderGone) {
    reader_gone_ = true;
    pending_.clear();
    throw OutputReaderGone{};
  }
  pending_.clear();
}

// ---------------------------------------------------------------------------------------------
// Printing

void Console::RejectColour() {
  RaiseError(errors::kIllegalFunctionCall);
}

void Console::PrintText(std::string_view text, bool end_line) {
  const int length = static_cast<int>(text.size());
  if (length > 0 && cursor_.column > 1 && length > kColumns + 1 - cursor_.column) {
    EndLine();
  }
  // Most texts fit into the row, hold no byte that acts and, on redirected output, go out as
  // they are.
  if (stream_ != nullptr && cursor_.column + length <= kColumns + 1 &&
      CountShownBytes(text) == text.size()) {
    pending_.append(text);
    cursor_.column += length;
  } else {
    PrintGlyphsAndControls(text);
  }
  if (end_line) {
    EndLine();
  }
}

// The shown bytes go out a run at a time; each byte that acts ends a run.
void Console::PrintGlyphsAndControls(std::string_view text) {
  for (std::size_t shown = CountShownBytes(text); shown < text.size();
       shown = CountShownBytes(text)) {
    WriteGlyphs(text.substr(0, shown));
    WriteControl(*ControlByteOf(static_cast<std::uint8_t>(text[shown])));
    text.remove_prefix(shown + 1);
  }
  WriteGlyphs(text);
}

// The integer form: a blank or "-" for the sign, the digits, one blank.
void Console::PrintInteger(std::int16_t value, bool end_line) {
  std::array<char, 8> form{};
  form[0] = value < 0 ? '-' : ' ';
  const int magnitude = value < 0 ? -static_cast<int>(value) : value;
  char* end = std::to_chars(form.data() + 1, form.data() + form.size(), magnitude).ptr;
  *end++ = ' ';
  PrintText(std::string_view(form.data(), static_cast<std::size_t>(end - form.data())), end_line);
}

void Console::EndLine() {
  if (stream_ != nullptr) {
    Emit("\r\n");
    cursor_.column = 1;
    return;
  }
  if (terminal_row_ == 0) {
    EmitCursorTo(cursor_.row, 1);
  } else {
    EmitRowMove(cursor_.row - terminal_row_);
  }
  // At the foot of the scrolling region the line feed scrolls the text area, and the row
  // it brings in takes the background of the colour in force.
  if (cursor_.row == text_rows_) {
    EmitColour();
    ++scroll_count_;
  }
  Emit("\r\n");
  row_so_far_.clear();
  if (cursor_.row < text_rows_) {
    ++cursor_.row;
  }
  cursor_.column = 1;
  terminal_row_ = cursor_.row;
  terminal_column_ = 1;
}

std::size_t Console::CountShownBytes(std::string_view text) const {
  std::size_t count = 0;
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 32 && (acting_bytes_ >> byte & 1) != 0) {
      break;
    }
    ++count;
  }
  return count;
}

// Each byte fills one cell at the cursor; a cursor beyond column 80 first moves to the next
// line. The bytes go out a row at a time.
void Console::WriteGlyphs(std::string_view bytes) {
  while (!bytes.empty()) {
    if (cursor_.column > kColumns) {
      EndLine();
    }
    const auto fitting =
        std::min(bytes.size(), static_cast<std::size_t>(kColumns + 1 - cursor_.column));
    if (stream_ != nullptr) {
      pending_.append(bytes.data(), fitting);
    } else {
      WriteGlyphsOnTerminal(bytes.substr(0, fitting));
    }
    cursor_.column += static_cast<int>(fitting);
    bytes.remove_prefix(fitting);
  }
}

// Glyphs that all fit into the cursor's row, from the cursor on.
void Console::WriteGlyphsOnTerminal(std::string_view bytes) {
  PlaceTerminalCursor();
  EmitColour();
  for (char c : bytes) {
    AppendGlyphUtf8(pending_, static_cast<std::uint8_t>(c));
  }
  if (row_so_far_.empty() || row_so_far_.back().colour != colour_) {
    row_so_far_.push_back({colour_, {}});
  }
  row_so_far_.back().bytes.append(bytes);
  // With line wrap off a terminal of exactly 80 columns keeps its cursor in column 80, a
  // wider one moves on: after column 80 the column is not known.
  const int last = cursor_.column + static_cast<int>(bytes.size()) - 1;
  terminal_column_ = last < kColumns ? last + 1 : 0;
}

void Console::WriteControl(ControlByte control) {
  const int column = cursor_.column > kColumns ? kColumns : cursor_.column;
  switch (control) {
  case ControlByte::kBell:
    Bell();
    return;
  case ControlByte::kTab:
    do {
      WriteGlyphs(" ");
    } while ((cursor_.column - 1) % 8 != 0);
    return;
  case ControlByte::kLineFeed:
  case ControlByte::kCarriageReturn:
    EndLine();
    return;
  case ControlByte::kHome:
    cursor_ = {1, 1};
    return;
  case ControlByte::kClearTextArea:
    ClearTextArea();
    return;
  case ControlByte::kCursorRight:
    if (column < kColumns) {
      cursor_.column = column + 1;
    } else if (cursor_.row < text_rows_) {
      cursor_ = {cursor_.row + 1, 1};
    } else {
      cursor_.column = column;
    }
    return;
  case ControlByte::kCursorLeft:
    if (column > 1) {
      cursor_.column = column - 1;
    } else if (cursor_.row > 1) {
      cursor_ = {cursor_.row - 1, kColumns};
    }
    return;
  case ControlByte::kCursorUp:
    cursor_ = {cursor_.row > 1 ? cursor_.row - 1 : 1, column};
    return;
  case ControlByte::kCursorDown:
    cursor_ = {cursor_.row < text_rows_ ? cursor_.row + 1 : text_rows_, column};
    return;
  }
}

void Console::ClearTextArea() {
  EmitColour();
  for (int row = 1; row <= text_rows_; ++row) {
    EmitCursorTo(row, 1);
    Emit(kEraseRow);
  }
  terminal_row_ = text_rows_;
  terminal_column_ = 1;
  cursor_ = {1, 1};
  row_so_far_.clear();
}

// From a row the terminal is known to be on, the cursor moves by rows, not to a row: a resize
// that lands after the last one handled moves the terminal's rows and its cursor with them, and
// what is drawn next still goes where the cursor stands. The column is set as such, as a
// terminal narrower than 80 columns places it.
void Console::PlaceTerminalCursor() {
  const int column = cursor_.column > kColumns ? kColumns : cursor_.column;
  if (terminal_row_ == cursor_.row && terminal_column_ == column) {
    return;
  }
  if (terminal_row_ == 0) {
    EmitCursorTo(cursor_.row, column);
  } else {
    EmitRowMove(cursor_.row - terminal_row_);
    if (terminal_column_ != column) {
      Emit("\x1b[");
      AppendNumber(pending_, column);
      Emit("G");
    }
  }
  terminal_row_ = cursor_.row;
  terminal_column_ = column;
}

// A stop since the colour was last sent gave the shell its own colours back.
void Console::EmitColour() {
  const long resumes = terminal_ != nullptr ? terminal_->Resumes() : 0;
  if (emitted_colour_ == colour_ && resumes == resumes_seen_) {
    return;
  }
  resumes_seen_ = resumes;
  const bool blinking = colour_ >= kBlinkingColours;
  const int ansi = kAnsiForeground[static_cast<std::size_t>(colour_ % kBlinkingColours)];
  Emit(blinking ? "\x1b[0;5;" : "\x1b[0;");
  AppendNumber(pending_, ansi);
  Emit(";40m");
  emitted_colour_ = colour_;
}

// Up or down within the text area, which is the scrolling region: no move there scrolls.
void Console::EmitRowMove(int rows) {
  if (rows == 0) {
    return;
  }
  Emit("\x1b[");
  AppendNumber(pending_, rows < 0 ? -rows : rows);
  Emit(rows < 0 ? "A" : "B");
}

void Console::EmitCursorTo(int row, int column) {
  Emit("\x1b[");
  AppendNumber(pending_, row);
  Emit(";");
  AppendNumber(pending_, column);
  Emit("H");
}

// ---------------------------------------------------------------------------------------------
// The line editor's needs

void Console::MoveCursor(CursorPosition position) {
  cursor_.row = std::clamp(position.row, 1, text_rows_);
  cursor_.column = std::clamp(position.column, 1, kColumns + 1);
}

void Console::Bell() {
  if (terminal_ != nullptr) {
    Emit("\a");
  }
}

void Console::ShowCursor(bool insert_mode) {
  if (terminal_ == nullptr) {
    return;
  }
  PlaceTerminalCursor();
  Emit(insert_mode ? kBlockCursor : kUnderlineCursor);
  Emit(kShowCursor);
}

void Console::HideCursor() {
  if (terminal_ != nullptr) {
    Emit(kHideCursor);
  }
}

} // namespace dockward
