#pragma once

// The console: everything the program shows passes through one of these. It keeps the
// cursor and the current colour, applies the 80-column line-fitting rule and renders either
// to a terminal (colour, code page 437 glyphs) or to a redirected standard output (the bytes
// themselves, with carriage return and line feed at each line end).

#include "services/console/control_bytes.h"
#include "services/platform/platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dockward {

// What puts the terminal back as the console found it, but for the colour: what Finish sends
// at the end of the run, and what the platform layer sends when a signal ends it.
std::string_view TerminalRestoreSequence();
// What puts the terminal back as the console found it, the colour included, while the run is
// stopped.
std::string_view TerminalStopSequence();

struct CursorPosition {
  int row = 1;
  int column = 1;
  bool operator==(const CursorPosition&) const = default;
};

// Bytes shown in one colour, side by side on a row.
struct ShownRun {
  int colour = 0;
  std::string bytes;
};

class Console {
public:
  static constexpr int kColumns = 80;
  static constexpr int kStartColour = 7;
  static constexpr int kLastColour = 31;

  // A console on a terminal. It asks the terminal where its cursor stands and how large it
  // is, keeps the terminal's last row outside the text area, and scrolls the text area once
  // when the cursor starts below it.
  explicit Console(Terminal& terminal);
  // A console on redirected standard output.
  explicit Console(Stream& stream);

  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console();

  // 0..15 a colour, 16..31 the same colour blinking; any other number raises error 5.
  void SetForeground(int colour) {
    if (colour < 0 || colour > kLastColour) {
      RejectColour();
    }
    colour_ = colour;
  }
  void PrintText(std::string_view text, bool end_line);
  void PrintInteger(std::int16_t value, bool end_line);
  void EndLine();

  int Colour() const { return colour_; }
  CursorPosition Cursor() const { return cursor_; }
  int TextRows() const { return text_rows_; }
  // How many rows what the text area shows has moved up since the start of the run: as it
  // scrolled, and as the terminal moved its rows when it changed its size (down counts
  // negative).
  long ScrollCount() const { return scroll_count_; }

  // What has been shown on the cursor's row since it began: the glyphs in their colours, such
  // as a prompt that a line's echo follows. A terminal console only.
  const std::vector<ShownRun>& RowSoFar() const { return row_so_far_; }

  // For the line editor's echo: bytes written as their glyphs only, never as controls,
  // wrapping at column 80 and scrolling like printed text.
  void WriteGlyphs(std::string_view bytes);
  // Places the cursor inside the text area (clamped to it); a terminal console only.
  void MoveCursor(CursorPosition position);
  void Bell();
  // The cursor is visible only while a key is awaited: an underline, or a block in insert
  // mode.
  void ShowCursor(bool insert_mode);
  void HideCursor();

  // Writes everything gathered so far in one call. On a redirected standard output whose
  // reader has gone away it throws OutputReaderGone, once; nothing is written after it.
  void Flush();
  // After the run was stopped and has continued, or the terminal has changed its size: the
  // screen is set up again for the terminal's size now, the text area every row but the last
  // once more, and the colour set again; where the cursor stands is asked anew, since the
  // shell may have written meanwhile. When the cursor stands elsewhere than it was left, output
  // goes on at the start of a new line there, and the result is true.
  bool Resume(TerminalChange change);
  // Undoes what the console changed on the terminal (scrolling region, line wrap, cursor
  // visibility and shape) and flushes; the colour stays as last set.
  void Finish();

private:
  [[noreturn]] static void RejectColour();
  void StartOnTerminal();
  std::string FitTerminalSize();
  void EnterAt(CursorPosition start);
  // How many bytes at the start of text show a glyph, up to the first that acts as a control.
  std::size_t CountShownBytes(std::string_view text) const;
  void PrintGlyphsAndControls(std::string_view text);
  void WriteGlyphsOnTerminal(std::string_view bytes);
  void WriteControl(ControlByte control);
  void ClearTextArea();
  void PlaceTerminalCursor();
  void Emit(std::string_view bytes) { pending_.append(bytes); }
  void EmitColour();
  void EmitCursorTo(int row, int column);
  void EmitRowMove(int rows);
  std::optional<CursorPosition> SetUpAgainAndAskCursor(TerminalChange change);

  Terminal* terminal_;
  Stream* stream_;
  int terminal_rows_ = 0;
  int terminal_columns_ = 0;
  int text_rows_;
  std::uint32_t acting_bytes_;
  CursorPosition cursor_;
  int colour_ = kStartColour;
  long scroll_count_ = 0;
  bool finished_ = false;
  bool reader_gone_ = false;

  // What the terminal was last told, so that only changes are sent.
  // Row 0 and column 0 stand for a place not known.
  int terminal_row_ = 0;
  int terminal_column_ = 0;
  int emitted_colour_ = -1;
  // The terminal's count of resumes when the colour was last sent.
  long resumes_seen_ = 0;
  std::string pending_;
  std::vector<ShownRun> row_so_far_;
};

} // namespace dockward
