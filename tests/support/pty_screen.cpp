#include "support/pty_screen.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

namespace dockward::test {
namespace {

using Clock = std::chrono::steady_clock;

// How often a running program is checked for its exit, since nothing wakes the poll for it.
constexpr int kReapIntervalMs = 10;
// After the program's exit, output still coming from a process it left behind is given up
// after this much quiet.
constexpr int kDrainQuietMs = 250;
constexpr int kTypeLimitMs = 5000;

class Deadline {
public:
  explicit Deadline(int ms) : end_(Clock::now() + std::chrono::milliseconds(ms)) {}
  bool Passed() const { return Clock::now() >= end_; }
  int RemainingMs() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  }

private:
  Clock::time_point end_;
};

int MillisecondsSince(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// ---------------------------------------------------------------------------------------------
// Cells.

void AppendUtf8(std::string& out, std::uint32_t code) {
  auto byte = [](std::uint32_t value) {
    return static_cast<char>(static_cast<std::uint8_t>(value));
  };
  if (code < 0x80) {
    out += byte(code);
  } else if (code < 0x800) {
    out += byte(0xC0 | (code >> 6));
    out += byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += byte(0xE0 | (code >> 12));
    out += byte(0x80 | ((code >> 6) & 0x3F));
    out += byte(0x80 | (code & 0x3F));
  } else {
    out += byte(0xF0 | (code >> 18));
    out += byte(0x80 | ((code >> 12) & 0x3F));
    out += byte(0x80 | ((code >> 6) & 0x3F));
    out += byte(0x80 | (code & 0x3F));
  }
}

constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// The right half of a wide character holds no code point of its own and gives no text.
std::string CellText(const VTermScreenCell& cell) {
  if (cell.chars[0] == 0) {
    return " ";
  }
  std::string text;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    if (cell.chars[i] <= kLastCodePoint) {
      AppendUtf8(text, cell.chars[i]);
    }
  }
  return text;
}

constexpr int kDefaultColour = -1;
constexpr int kDirectColour = -2;

int PaletteIndex(const VTermColor& colour, bool is_default) {
  if (is_default) {
    return kDefaultColour;
  }
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : kDirectColour;
}

void CheckPosition(const PtyScreen& screen, int row, int col) {
  if (row < 1 || row > screen.Rows() || col < 1 || col > screen.Columns()) {
    throw std::out_of_range("no cell at row " + std::to_string(row) + ", column " +
                            std::to_string(col));
  }
}

constexpr std::array<CursorStyle, 4> kStyleOfShape{CursorStyle::kBlock, // no shape reported yet
                                                   CursorStyle::kBlock, CursorStyle::kUnderline,
                                                   CursorStyle::kBar};

// Writes as much as the other side takes now; the rest waits for the next pump. Bytes that can
// never arrive, because the other side is gone, are dropped.
void WritePending(int fd, std::string& pending) {
  while (fd >= 0 && !pending.empty()) {
    const ssize_t put = write(fd, pending.data(), pending.size());
    if (put > 0) {
      pending.erase(0, static_cast<std::size_t>(put));
      continue;
    }
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (!(put < 0 && errno == EAGAIN)) {
      pending.clear();
    }
    return;
  }
}

} // namespace

void PrintTo(const ScreenPosition& position, std::ostream* os) {
  *os << "row " << position.row << ", column " << position.col;
}

void PrintTo(const ScreenCell& cell, std::ostream* os) {
  *os << '"' << cell.text << "\" fg " << cell.fg_index << " bg " << cell.bg_index
      << (cell.empty ? " empty" : "") << (cell.bold ? " bold" : "") << (cell.blink ? " blink" : "");
}

int DosColour(const ScreenCell& cell) {
  return DosColour(cell.fg_index);
}

// ---------------------------------------------------------------------------------------------
// The emulator's callbacks: its answers to the program, and what the screen layer reports
// beyond the cells. The screen layer still does its own work first and only then calls these.

struct PtyScreenCallbacks {
  static void Answer(const char* bytes, size_t length, void* user) {
    static_cast<PtyScreen*>(user)->to_terminal_.append(bytes, length);
  }

  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtyScreen*>(user);
    switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      self->cursor_visible_ = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORBLINK:
      self->cursor_blinking_ = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      if (value->number >= 0 && value->number < static_cast<int>(kStyleOfShape.size())) {
        self->cursor_shape_ = kStyleOfShape[static_cast<std::size_t>(value->number)];
      }
      break;
    default:
      break;
    }
    return 1;
  }

  static int Bell(void* user) {
    ++static_cast<PtyScreen*>(user)->bell_count_;
    return 1;
  }

  static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
    auto* self = static_cast<PtyScreen*>(user);
    std::string text;
    for (int col = 0; col < cols; ++col) {
      text += CellText(cells[col]);
    }
    self->scrolled_off_.push_back(text);
    self->scrollback_cells_.emplace_back(reinterpret_cast<const char*>(cells),
                                         sizeof(VTermScreenCell) * static_cast<std::size_t>(cols));
    return 1;
  }

  // A terminal made taller brings rows back from its scrollback, as xterm and tmux do.
  static int PopLine(int cols, VTermScreenCell* cells, void* user) {
    auto* self = static_cast<PtyScreen*>(user);
    if (self->scrollback_cells_.empty()) {
      return 0;
    }
    const std::string& line = self->scrollback_cells_.back();
    const auto kept =
        std::min(static_cast<std::size_t>(cols), line.size() / sizeof(VTermScreenCell));
    std::memcpy(cells, line.data(), kept * sizeof(VTermScreenCell));
    VTermScreenCell blank{};
    blank.width = 1;
    vterm_state_get_default_colors(vterm_obtain_state(self->vterm_), &blank.fg, &blank.bg);
    std::fill(cells + kept, cells + cols, blank);
    self->scrollback_cells_.pop_back();
    self->scrolled_off_.pop_back();
    return 1;
  }

  static constexpr VTermScreenCallbacks kScreen{
      nullptr,     // damage
      nullptr,     // moverect
      nullptr,     // movecursor
      SetTermProp, // settermprop
      Bell,        // bell
      nullptr,     // resize
      PushLine,    // sb_pushline
      PopLine,     // sb_popline
  };
};

// ---------------------------------------------------------------------------------------------
// Life of the screen and the program.

PtyScreen::PtyScreen() {
  vterm_ = vterm_new(kRows, kColumns);
  if (vterm_ == nullptr) {
    throw std::runtime_error("vterm_new failed");
  }
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &PtyScreenCallbacks::Answer, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 0);
  vterm_screen_set_callbacks(screen_, &PtyScreenCallbacks::kScreen, this);
  vterm_screen_reset(screen_, 1);
}

// Whatever is left of the program's session is killed and reaped, so no test leaves a
// process or a zombie behind: the program itself when it still runs, and what it started and
// left behind when it has exited.
PtyScreen::~PtyScreen() {
  EndProgramSession();
  CloseDescriptors();
  vterm_free(vterm_);
}

void PtyScreen::EndProgramSession() {
  if (!started_ || session_ended_) {
    return;
  }
  session_ended_ = true;
  const int status = EndSession(launched_.pid);
  if (!exited_ && status >= 0) {
    Record(status);
  }
}

void PtyScreen::CloseDescriptors() {
  for (int* fd : {&launched_.master_fd, &launched_.stdin_pipe_fd, &launched_.stdout_pipe_fd}) {
    if (*fd >= 0) {
      close(*fd);
      *fd = -1;
    }
  }
}

void PtyScreen::Feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void PtyScreen::PrefillLines(int count, std::string_view prompt) {
  for (int line = 1; line <= count; ++line) {
    Feed("line " + std::to_string(line) + "\r\n");
  }
  Feed(prompt);
}

void PtyScreen::Start(const PtyProgram& program) {
  if (started_) {
    throw std::logic_error("PtyScreen started twice");
  }
  // A program that stops reading its piped input must not take the test down with SIGPIPE.
  if (program.stdin_from.kind == Redirection::Kind::kPipe) {
    signal(SIGPIPE, SIG_IGN);
  }
  AdoptOrphans();
  launched_ = LaunchInPty(program);
  started_ = true;
  started_at_ = Clock::now();
  time_limit_ms_ = program.time_limit_ms;
}

// The program that exited stays a zombie until the end of its session: its number is also the
// session's, and must not go to another process before that end has looked for what the program
// left behind.
void PtyScreen::Reap(int options) {
  if (!started_ || exited_) {
    return;
  }
  siginfo_t info{};
  int got = 0;
  do {
    got = waitid(P_PID, static_cast<id_t>(launched_.pid), &info, WEXITED | WNOWAIT | options);
  } while (got < 0 && errno == EINTR);
  if (got != 0 || info.si_pid != launched_.pid) {
    return;
  }
  exited_ = true;
  ending_signal_ = info.si_code == CLD_EXITED ? 0 : info.si_status;
  exit_status_ = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

void PtyScreen::Record(int wait_status) {
  exited_ = true;
  ending_signal_ = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
  exit_status_ = WIFSIGNALED(wait_status) ? 128 + ending_signal_ : WEXITSTATUS(wait_status);
}

// A program that never exits (a hang, an endless loop) ends at its limit, with its session.
void PtyScreen::KillPastTimeLimit() {
  if (exited_ || MillisecondsSince(started_at_) < time_limit_ms_) {
    return;
  }
  ADD_FAILURE() << "the program ran past its time limit of " << time_limit_ms_
                << " ms and was killed";
  EndProgramSession();
}

void PtyScreen::StopReadingStdout() {
  if (launched_.stdout_pipe_fd >= 0) {
    close(launched_.stdout_pipe_fd);
    launched_.stdout_pipe_fd = -1;
  }
}

bool PtyScreen::Running() {
  Reap(WNOHANG);
  return started_ && !exited_;
}

void PtyScreen::Signal(int sig) {
  if (Running()) {
    kill(launched_.pid, sig);
  }
}

// ---------------------------------------------------------------------------------------------
// Moving bytes. All descriptors are non-blocking; Pump is the one place that waits.

void PtyScreen::ReadTerminal() {
  if (launched_.master_fd < 0) {
    return;
  }
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = read(launched_.master_fd, buffer.data(), buffer.size());
    if (got > 0) {
      terminal_hung_up_ = false;
      const auto length = static_cast<std::size_t>(got);
      terminal_output_.append(buffer.data(), length);
      vterm_input_write(vterm_, buffer.data(), length);
      continue;
    }
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // EAGAIN: someone holds the terminal open and has nothing to say; EIO: nobody does.
    terminal_hung_up_ = !(got < 0 && errno == EAGAIN);
    return;
  }
}

void PtyScreen::ReadCapturedStdout() {
  if (launched_.stdout_pipe_fd < 0) {
    return;
  }
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = read(launched_.stdout_pipe_fd, buffer.data(), buffer.size());
    if (got > 0) {
      captured_stdout_.append(buffer.data(), static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0 && errno == EAGAIN) {
      return;
    }
    close(launched_.stdout_pipe_fd);
    launched_.stdout_pipe_fd = -1;
    return;
  }
}

void PtyScreen::FlushToTerminal() {
  if (started_) {
    WritePending(launched_.master_fd, to_terminal_);
  }
}

void PtyScreen::FlushStdin() {
  WritePending(launched_.stdin_pipe_fd, to_stdin_);
  if (stdin_close_requested_ && to_stdin_.empty() && launched_.stdin_pipe_fd >= 0) {
    close(launched_.stdin_pipe_fd);
    launched_.stdin_pipe_fd = -1;
  }
}

bool PtyScreen::OutputFinished() const {
  return exited_ && terminal_hung_up_ && launched_.stdout_pipe_fd < 0;
}

// Waits up to timeout_ms for anything to move, moves it, and tells whether output came.
bool PtyScreen::Pump(int timeout_ms) {
  if (!started_) {
    throw std::logic_error("PtyScreen used before Start");
  }
  FlushToTerminal();
  FlushStdin();
  std::vector<pollfd> watched;
  if (!terminal_hung_up_) {
    const short events = to_terminal_.empty() ? POLLIN : POLLIN | POLLOUT;
    watched.push_back({launched_.master_fd, events, 0});
  }
  if (launched_.stdout_pipe_fd >= 0) {
    watched.push_back({launched_.stdout_pipe_fd, POLLIN, 0});
  }
  if (launched_.stdin_pipe_fd >= 0 && !to_stdin_.empty()) {
    watched.push_back({launched_.stdin_pipe_fd, POLLOUT, 0});
  }
  const int wait_ms = exited_ ? timeout_ms : std::min(timeout_ms, kReapIntervalMs);
  poll(watched.data(), watched.size(), wait_ms);

  const std::size_t output_before = terminal_output_.size() + captured_stdout_.size();
  ReadTerminal();
  ReadCapturedStdout();
  FlushToTerminal();
  FlushStdin();
  Reap(WNOHANG);
  KillPastTimeLimit();
  return terminal_output_.size() + captured_stdout_.size() > output_before;
}

void PtyScreen::Type(std::string_view bytes) {
  to_terminal_.append(bytes);
  const Deadline deadline(kTypeLimitMs);
  while (!to_terminal_.empty() && !deadline.Passed() && !OutputFinished()) {
    Pump(deadline.RemainingMs());
  }
  if (OutputFinished()) {
    to_terminal_.clear();
  }
  if (!to_terminal_.empty()) {
    ADD_FAILURE() << "the program took none of the last " << to_terminal_.size()
                  << " typed bytes within " << kTypeLimitMs << " ms";
    to_terminal_.clear();
  }
}

void PtyScreen::WriteStdin(std::string_view bytes) {
  to_stdin_.append(bytes);
  FlushStdin();
}

void PtyScreen::CloseStdin() {
  stdin_close_requested_ = true;
  FlushStdin();
}

void PtyScreen::Pause(int ms) {
  const Deadline deadline(ms);
  while (!deadline.Passed()) {
    Pump(deadline.RemainingMs());
  }
}

bool PtyScreen::WaitForSettle(int quiet_ms, int max_ms) {
  const Deadline deadline(max_ms);
  auto last_output = Clock::now();
  for (;;) {
    const int quiet_left = quiet_ms - MillisecondsSince(last_output);
    if (OutputFinished() || quiet_left <= 0) {
      return true;
    }
    if (deadline.Passed()) {
      return false;
    }
    if (Pump(std::min(quiet_left, deadline.RemainingMs()))) {
      last_output = Clock::now();
    }
  }
}

bool PtyScreen::WaitForText(std::string_view text, int max_ms) {
  const Deadline deadline(max_ms);
  for (;;) {
    if (ScreenText().find(text) != std::string::npos ||
        TrimmedScreenText().find(text) != std::string::npos) {
      return true;
    }
    if (OutputFinished() || deadline.Passed()) {
      return false;
    }
    Pump(deadline.RemainingMs());
  }
}

int PtyScreen::WaitForExit(int max_ms) {
  const Deadline deadline(max_ms);
  while (!exited_ && !deadline.Passed()) {
    Pump(deadline.RemainingMs());
  }
  if (!exited_) {
    return kStillRunning;
  }
  auto last_output = Clock::now();
  while (!OutputFinished() && !deadline.Passed() &&
         MillisecondsSince(last_output) < kDrainQuietMs) {
    if (Pump(std::min(kDrainQuietMs, deadline.RemainingMs()))) {
      last_output = Clock::now();
    }
  }
  return exit_status_;
}

// ---------------------------------------------------------------------------------------------
// Reading the screen.

ScreenCell PtyScreen::CellAt(int row, int col) const {
  CheckPosition(*this, row, col);
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  ScreenCell result;
  result.text = CellText(cell);
  result.empty = cell.chars[0] == 0;
  result.fg_index = PaletteIndex(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  result.bg_index = PaletteIndex(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  result.bold = cell.attrs.bold != 0;
  result.blink = cell.attrs.blink != 0;
  return result;
}

std::string PtyScreen::RowText(int row) const {
  CheckPosition(*this, row, 1);
  std::string text;
  for (int col = 1; col <= columns_; ++col) {
    text += CellAt(row, col).text;
  }
  return text;
}

std::string PtyScreen::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) {
    if (row > 1) {
      text += '\n';
    }
    text += RowText(row);
  }
  return text;
}

std::string PtyScreen::TrimmedScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) {
    if (row > 1) {
      text += '\n';
    }
    const std::string cells = RowText(row);
    text.append(cells, 0, cells.find_last_not_of(' ') + 1);
  }
  return text;
}

ScreenPosition PtyScreen::Cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return {position.row + 1, position.col + 1};
}

// The emulator first, so that it is at the new size when the program asks where its cursor is.
void PtyScreen::Resize(int rows, int columns) {
  vterm_set_size(vterm_, rows, columns);
  rows_ = rows;
  columns_ = columns;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (ioctl(launched_.master_fd, TIOCSWINSZ, &size) != 0) {
    ADD_FAILURE() << "the terminal's size can't be set";
  }
}

bool PtyScreen::Echoes() const {
  termios modes{};
  return launched_.master_fd >= 0 && ::tcgetattr(launched_.master_fd, &modes) == 0 &&
         (modes.c_lflag & ECHO) != 0;
}

std::string PtyScreen::SttySettings() const {
  if (!started_) {
    throw std::logic_error("PtyScreen has no terminal before Start");
  }
  return ReadSttySettings(launched_.slave_path);
}

} // namespace dockward::test
