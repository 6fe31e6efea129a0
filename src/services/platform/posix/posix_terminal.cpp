#include "services/error.h"
#include "services/platform/posix/posix_job_control.h"
#include "services/platform/posix/posix_platform.h"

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

int OpenControllingTerminal() {
  return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// What poll reports for a terminal that has gone away, where a read gives nothing for ever.
constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;

// How often a wait for a key in the background looks whether the run is in the foreground
// again: soon enough that a person who typed fg sees no delay.
constexpr int kForegroundCheckMs = 50;

} // namespace

// ---------------------------------------------------------------------------------------------
// The terminal

std::unique_ptr<PosixTerminal> PosixTerminal::Open(bool input_is_console, bool output_is_console,
                                                   std::string_view restore) {
  if (!input_is_console && !output_is_console) {
    return nullptr;
  }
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
  std::unique_ptr<PosixTerminal> terminal(new PosixTerminal(
      read_fd, write_fd, owns_read, owns_write, output_is_console ? -1 : STDOUT_FILENO));
  // Without its modes the line editor can't work on the terminal; the run goes on as with
  // redirected streams instead, and the terminal keeps the modes it has.
  if (!HoldTerminal(input_is_console ? read_fd : write_fd, write_fd, input_is_console, restore)) {
    return nullptr;
  }
  return terminal;
}

PosixTerminal::PosixTerminal(int read_fd, int write_fd, bool owns_read, bool owns_write,
                             int output_watch_fd)
    : read_fd_(read_fd), write_fd_(write_fd), owns_read_(owns_read), owns_write_(owns_write),
      output_watch_fd_(output_watch_fd) {}

PosixTerminal::~PosixTerminal() {
  ReleaseTerminal();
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
// what one read brought is handed out byte by byte. The wait ends without a byte as soon as the
// terminal has been taken again after a stop, so that the screen can be brought up to date, and
// a wait for a key also when the terminal has changed its size. While the terminal is left to
// the shell, the wait reads nothing from it.
std::optional<std::uint8_t> PosixTerminal::ReadByte(int timeout_ms) {
  if (buffer_start_ < buffer_.size()) {
    return static_cast<std::uint8_t>(buffer_[buffer_start_++]);
  }
  if (read_fd_ < 0) {
    return std::nullopt;
  }
  const bool key_wait = timeout_ms < 0;
  // Asking for no event on standard output still reports POLLERR once a pipe has no reader
  // (POLLHUP for a socket), and nothing for a file or device.
  const int output_fd = key_wait ? output_watch_fd_ : -1;
  while (!TakenAgain() && !(key_wait && Resized())) {
    if (key_wait && LeftToShell()) {
      StopUntilInForeground();
    }
    const bool in_background = key_wait && LeftToShell();
    std::array<pollfd, 3> wanted{{{in_background ? -1 : read_fd_, POLLIN, 0},
                                  {WakeDescriptor(), POLLIN, 0},
                                  {output_fd, 0, 0}}};
    const int ready =
        ::poll(wanted.data(), wanted.size(), in_background ? kForegroundCheckMs : timeout_ms);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready == 0 && in_background) {
      continue;
    }
    if (ready <= 0) {
      return std::nullopt;
    }
    if ((wanted[2].revents & (POLLERR | POLLHUP)) != 0) {
      throw OutputReaderGone{};
    }
    if (wanted[1].revents != 0) {
      DrainWakePipe();
      continue;
    }
    std::array<char, 256> chunk{};
    const ssize_t count = ::read(read_fd_, chunk.data(), chunk.size());
    const bool nothing_yet =
        (count < 0 && errno == EINTR) || (count == 0 && (wanted[0].revents & kGone) == 0);
    if (nothing_yet) {
      continue;
    }
    if (count <= 0) {
      return std::nullopt;
    }
    buffer_.assign(chunk.data(), static_cast<std::size_t>(count));
    buffer_start_ = 1;
    return static_cast<std::uint8_t>(buffer_[0]);
  }
  return std::nullopt;
}

// Asked after every key from redirected input too, so it costs no system call but while the
// terminal is left to the shell.
TerminalChange PosixTerminal::CheckChanged() {
  return TakeChange();
}

long PosixTerminal::Resumes() const {
  return TimesTakenAgain();
}

void PosixTerminal::SetStopSequences(std::string_view stop, std::string_view resume) {
  dockward::SetStopSequences(stop, resume);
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
