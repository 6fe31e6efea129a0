#include "services/platform/posix_platform.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace dockward {

namespace {

// ---------------------------------------------------------------------------------------------
// Raw mode: entered once, left from every way out. The signal handler can only use what is
// stored here, so the saved modes live in plain globals.

int raw_fd = -1;
termios saved_modes{};
volatile std::sig_atomic_t raw_mode_on = 0;
// The console's own sequence that undoes what it set up on the terminal, kept in a fixed
// buffer since a signal handler may neither allocate nor follow a string's heap pointer.
std::array<char, 64> restore_sequence{};
std::size_t restore_sequence_size = 0;

constexpr std::array<int, 4> kEndingSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

void LeaveRawMode() {
  if (raw_mode_on == 0) {
    return;
  }
  raw_mode_on = 0;
  ::tcsetattr(raw_fd, TCSADRAIN, &saved_modes);
}

void RestoreTerminalOnSignal(int signal_number) {
  if (raw_mode_on != 0) {
    const ssize_t ignored = ::write(raw_fd, restore_sequence.data(), restore_sequence_size);
    static_cast<void>(ignored);
    LeaveRawMode();
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// When the keys come from the terminal: no echo, no line discipline, no signals from the
// keyboard (Ctrl-C and Ctrl-\ are keys of the line editor), no translation of what is
// written. When they come from redirected input, the terminal only has to answer the cursor
// request unseen, and its Ctrl-C still stops a run that waits on a silent pipe.
bool EnterRawMode(int fd, bool keys_from_terminal) {
  if (::tcgetattr(fd, &saved_modes) != 0) {
    return false;
  }
  termios raw = saved_modes;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  if (keys_from_terminal) {
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(IEXTEN | ISIG);
  }
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw_fd = fd;
  for (int signal_number : kEndingSignals) {
    struct sigaction action {};
    action.sa_handler = RestoreTerminalOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal_number, &action, nullptr);
  }
  if (::tcsetattr(fd, TCSADRAIN, &raw) != 0) {
    return false;
  }
  raw_mode_on = 1;
  return true;
}

int OpenControllingTerminal() {
  return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The terminal

std::unique_ptr<PosixTerminal> PosixTerminal::Open(bool input_is_console, bool output_is_console,
                                                   std::string_view restore) {
  if (!input_is_console && !output_is_console) {
    return nullptr;
  }
  restore_sequence_size = std::min(restore.size(), restore_sequence.size());
  std::copy_n(restore.begin(), restore_sequence_size, restore_sequence.begin());
  int read_fd = STDIN_FILENO;
  int write_fd = STDOUT_FILENO;
  bool owns_read = false;
  bool owns_write = false;
  if (!input_is_console || !output_is_console) {
    const int tty = OpenControllingTerminal();
    if (!input_is_console) {
      read_fd = tty;
      owns_read = tty >= 0;
    } else {
      write_fd = tty >= 0 ? tty : STDIN_FILENO;
      owns_write = tty >= 0;
    }
  }
  std::unique_ptr<PosixTerminal> terminal(
      new PosixTerminal(read_fd, write_fd, owns_read, owns_write));
  EnterRawMode(input_is_console ? read_fd : write_fd, input_is_console);
  return terminal;
}

PosixTerminal::PosixTerminal(int read_fd, int write_fd, bool owns_read, bool owns_write)
    : read_fd_(read_fd), write_fd_(write_fd), owns_read_(owns_read), owns_write_(owns_write) {}

PosixTerminal::~PosixTerminal() {
  LeaveRawMode();
  if (owns_read_) {
    ::close(read_fd_);
  }
  if (owns_write_) {
    ::close(write_fd_);
  }
}

void PosixTerminal::Write(std::string_view bytes) {
  WriteAll(write_fd_, bytes);
}

// Bytes come in as the terminal delivers them, several keys or a split sequence at a time;
// what one read brought is handed out byte by byte.
std::optional<std::uint8_t> PosixTerminal::ReadByte(int timeout_ms) {
  if (buffer_start_ < buffer_.size()) {
    return static_cast<std::uint8_t>(buffer_[buffer_start_++]);
  }
  if (read_fd_ < 0) {
    return std::nullopt;
  }
  pollfd wanted{read_fd_, POLLIN, 0};
  while (true) {
    const int ready = ::poll(&wanted, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0) {
      return std::nullopt;
    }
    std::array<char, 256> chunk{};
    const ssize_t count = ::read(read_fd_, chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return std::nullopt;
    }
    buffer_.assign(chunk.data(), static_cast<std::size_t>(count));
    buffer_start_ = 1;
    return static_cast<std::uint8_t>(buffer_[0]);
  }
}

void PosixTerminal::DiscardTypeAhead() {
  buffer_.clear();
  buffer_start_ = 0;
  if (read_fd_ >= 0) {
    ::tcflush(read_fd_, TCIFLUSH);
  }
}

void PosixTerminal::PutBack(std::string_view bytes) {
  buffer_ = std::string(bytes) + buffer_.substr(buffer_start_);
  buffer_start_ = 0;
}

TerminalSize PosixTerminal::Size() {
  winsize size{};
  if (::ioctl(write_fd_, TIOCGWINSZ, &size) != 0) {
    return {};
  }
  return {size.ws_row, size.ws_col};
}

} // namespace dockward
