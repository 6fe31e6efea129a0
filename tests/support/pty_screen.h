#pragma once

// A real terminal for end-to-end tests: the program runs in a pseudo-terminal of 80 columns by
// 25 rows, and everything it writes goes through a terminal emulator (libvterm), so a test
// reads back what a person would see: each cell's character and colours, the cursor's place,
// shape and visibility, the bells. The emulator answers the program's queries (such as the
// cursor position report for ESC [ 6 n) through the terminal, as a real terminal would.
//
//   PtyScreen screen;
//   screen.PrefillLines(24, "$ dockward 5");     // optional: the cursor starts on row 25
//   PtyProgram program({DOCKWARD_BINARY, "5"});
//   program.working_directory = dir.Path();
//   screen.Start(program);
//   ASSERT_TRUE(screen.WaitForText("[A] PortName : "));
//   screen.Type("e");
//   screen.Type(keys::kEnter);
//   EXPECT_TRUE(screen.WaitForSettle());
//   EXPECT_EQ(DosColour(screen.CellAt(3, 2)), 14);
//   screen.Type("q\r");
//   EXPECT_EQ(screen.WaitForExit(), 0);
//
// Every wait has a time limit and reports whether its condition came true; nothing in the
// harness sleeps for a fixed time except Pause. Rows and columns count from 1. The program has
// a time limit of its own (PtyProgram::time_limit_ms): a wait that finds it running past that
// kills it and fails the test. The destructor kills every process of the program's session
// that is still there, whether the program itself has exited or not, and reaps them, so that
// nothing outlives the test.

#include "support/colour_runs.h"
#include "support/pty_launch.h"

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace dockward::test {

// Byte sequences that an xterm sends for some keys.
namespace keys {
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kEnd = "\x1b[F";
inline constexpr std::string_view kInsert = "\x1b[2~";
inline constexpr std::string_view kDelete = "\x1b[3~";
inline constexpr std::string_view kCtrlLeft = "\x1b[1;5D";
inline constexpr std::string_view kCtrlRight = "\x1b[1;5C";
inline constexpr std::string_view kCtrlHome = "\x1b[1;5H";
inline constexpr std::string_view kCtrlEnd = "\x1b[1;5F";
inline constexpr std::string_view kCtrlC = "\x03";
inline constexpr std::string_view kCtrlBackslash = "\x1c";
} // namespace keys

// One cell of the screen.
struct ScreenCell {
  std::string text;  // the character as UTF-8; a blank for a cell nothing was written to
  bool empty = true; // nothing was written to the cell (or it was erased)
  int fg_index = -1; // ANSI palette index 0..255 of the foreground; -1 default, -2 direct RGB
  int bg_index = -1; // the same for the background; SGR 40 gives 0
  bool bold = false;
  bool blink = false;
};

struct ScreenPosition {
  int row = 1;
  int col = 1;
  bool operator==(const ScreenPosition&) const = default;
};

enum class CursorStyle { kBlock, kUnderline, kBar };

// Readable failure messages: "row 6, column 8" instead of the bytes.
void PrintTo(const ScreenPosition& position, std::ostream* os);
void PrintTo(const ScreenCell& cell, std::ostream* os);

// The program's colour number of the cell's foreground (DosColour of its palette index).
int DosColour(const ScreenCell& cell);

class PtyScreen {
public:
  static constexpr int kRows = kTerminalRows;
  static constexpr int kColumns = kTerminalColumns;
  // What WaitForExit gives when the program is still running at the time limit.
  static constexpr int kStillRunning = -1;

  PtyScreen();
  ~PtyScreen();
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  // ---- Before the start -------------------------------------------------------------------

  // Puts bytes straight into the emulator, as if an earlier program had written them.
  void Feed(std::string_view bytes);
  // Feeds count lines "line 1", "line 2", ... each with CR LF, then prompt without a line end,
  // so the cursor starts below them: PrefillLines(24, "$ dockward 5") leaves it on row 25
  // behind the prompt, the text above scrolled as a shell's would be.
  void PrefillLines(int count, std::string_view prompt = "");

  // Starts the program; once per PtyScreen. Throws std::runtime_error when it can't.
  void Start(const PtyProgram& program);

  // ---- Talking to the program -------------------------------------------------------------

  // Sends bytes to the program as typed keys, reading its output meanwhile so neither side
  // blocks. A test fails if they can't be delivered within 5 seconds. Once the program has
  // exited and nothing holds the terminal any more, typed bytes are lost, as on a real one.
  void Type(std::string_view bytes);
  // Reads output for ms milliseconds whatever happens: for the tests of key timing, such as an
  // escape sequence sent in two pieces with a gap.
  void Pause(int ms);
  // Reads output until none has come for quiet_ms; false if it is still coming at max_ms.
  // True at once when the program has exited and its output is read.
  bool WaitForSettle(int quiet_ms = 150, int max_ms = 5000);
  // Reads output until text stands anywhere on the screen; false at max_ms or when the output
  // ends without it. A '\n' in text stands for a row end: "hello\nworld" is found with "hello"
  // ending a row (trailing blanks ignored) and "world" starting the next.
  bool WaitForText(std::string_view text, int max_ms = 5000);
  // Reads output until the program exits and its output is read. Gives the exit code, 128 +
  // the signal's number when a signal ended it, or kStillRunning at max_ms.
  int WaitForExit(int max_ms = 5000);
  // The signal that ended the program; 0 when it exited by itself or is still running.
  int EndingSignal() const { return ending_signal_; }
  bool Running();
  // Sends sig to the program; nothing once it has exited.
  void Signal(int sig);
  pid_t ChildPid() const { return launched_.pid; }
  int MasterFd() const { return launched_.master_fd; }

  // With stdin_from = Redirection::Pipe(): bytes for the program's standard input, and its
  // end, which the program sees once everything written before has been read.
  void WriteStdin(std::string_view bytes);
  void CloseStdin();
  // With stdout_to = Redirection::Pipe(): every byte the program wrote to standard output.
  // Read along with the terminal's output; complete after WaitForExit.
  const std::string& CapturedStdout() const { return captured_stdout_; }
  // Closes the reading end of that pipe, as a pager that quits does: the program's next write
  // to standard output finds no reader.
  void StopReadingStdout();
  // Every byte the program wrote to the terminal, as it came, escape sequences included.
  const std::string& TerminalOutput() const { return terminal_output_; }

  // ---- What the screen shows --------------------------------------------------------------

  // The terminal's size: kRows by kColumns until Resize.
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // Gives the terminal a new size, as a person resizing the window does: the emulator takes
  // it, and the program is sent SIGWINCH by the system.
  void Resize(int rows, int columns);

  // The cells of row (1..25) as UTF-8, a blank for each empty cell, 80 of them.
  std::string RowText(int row) const;
  // Rows 1 to 25 joined with '\n', every row 80 cells wide.
  std::string ScreenText() const;
  // The same with the trailing blanks of each row removed, for messages and multi-row texts.
  std::string TrimmedScreenText() const;
  // The rows that scrolled off the top of the screen, oldest first, as RowText gives them; a
  // terminal made taller takes the newest back.
  const std::vector<std::string>& ScrolledOffRows() const { return scrolled_off_; }
  ScreenCell CellAt(int row, int col) const;
  // Where the next character goes. After a character in column 80 the cursor stays in
  // column 80 until the next character wraps, as on an xterm.
  ScreenPosition Cursor() const;
  bool CursorVisible() const { return cursor_visible_; }
  CursorStyle CursorShape() const { return cursor_shape_; }
  bool CursorBlinking() const { return cursor_blinking_; }
  int BellCount() const { return bell_count_; }

  // ---- The terminal's modes ---------------------------------------------------------------

  // The output of `stty -a` on the terminal now, also after the program has exited.
  std::string SttySettings() const;
  // Whether the terminal echoes what is typed, as it does until the program turns that off.
  bool Echoes() const;
  // The same, recorded after the terminal was made and before the program was started.
  const std::string& SttySettingsAtStart() const { return launched_.initial_stty; }

private:
  friend struct PtyScreenCallbacks;

  bool Pump(int timeout_ms);
  void ReadTerminal();
  void ReadCapturedStdout();
  void FlushToTerminal();
  void FlushStdin();
  void Reap(int options);
  void Record(int wait_status);
  void KillPastTimeLimit();
  void EndProgramSession();
  bool OutputFinished() const;
  void CloseDescriptors();

  int rows_ = kRows;
  int columns_ = kColumns;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  LaunchedProgram launched_;
  bool started_ = false;
  bool exited_ = false;
  bool session_ended_ = false;
  int exit_status_ = kStillRunning;
  int ending_signal_ = 0;
  int time_limit_ms_ = 0;
  std::chrono::steady_clock::time_point started_at_;
  bool terminal_hung_up_ = false;
  bool stdin_close_requested_ = false;
  std::string to_terminal_;
  std::string to_stdin_;
  std::string terminal_output_;
  std::string captured_stdout_;
  std::vector<std::string> scrolled_off_;
  // The same rows' cells as the emulator gave them, for a terminal made taller to take back.
  std::vector<std::string> scrollback_cells_;
  bool cursor_visible_ = true;
  bool cursor_blinking_ = true;
  CursorStyle cursor_shape_ = CursorStyle::kBlock;
  int bell_count_ = 0;
};

} // namespace dockward::test
