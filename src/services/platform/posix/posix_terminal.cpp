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

// The terminal at fd opened once more, for reads that never block: a description of the
// program's own, so that the shell's stays blocking. -1 when it can't be opened.
int OpenNonBlocking(int fd) {
  std::array<char, 256> name{};
  if (fd < 0 || ::ttyname_r(fd, name.data(), name.size()) != 0) {
    return -1;
  }
  return ::open(name.data(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
}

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
      output_watch_fd_(output_watch_fd), own_key_fd_(OpenNonBlocking(read_fd)),
      key_fd_(own_key_fd_ >= 0 ? own_key_fd_ : read_fd) {}

PosixTerminal::~PosixTerminal() {
  ReleaseTerminal();
  if (owns_read_) {
    ::close(read_fd_);
  }
  if (owns_write_) {
    ::close(write_fd_);
  }
  if (own_key_fd_ >= 0) {
    ::close(own_key_fd_);
  }
}

void PosixTerminal::Write(std::string_view bytes) {
  WriteAll(write_fd_, bytes);
}

// Bytes come in as the terminal delivers them, several keys or a split sequence at a time;
// what one read brought is handed out byte by byte. The wait ends without a byte as soon as the
// terminal has been taken again after a stop, so that the screen can be brought up to date, and
// a wait for a key also when the terminal has changed its size. While the terminal is left to
// the shell, the wait reads nothing from it but the read that stops the run.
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
      if (const std::optional<std::uint8_t> first_after_fg = AwaitForeground(read_fd_)) {
        buffer_.assign(1, static_cast<char>(*first_after_fg));
        buffer_start_ = 0;
        continue;
      }
    }
    if (buffer_start_ < buffer_.size()) {
      return static_cast<std::uint8_t>(buffer_[buffer_start_++]);
    }
    const bool in_background = key_wait && LeftToShell();
    std::array<pollfd, 3> wanted{{{in_background ? -1 : key_fd_, POLLIN, 0},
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
    if (!ReadChunk()) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// False when the terminal has gone away, where poll reports it at once and a read gives nothing
// for ever. A read that finds nothing (the byte poll saw went to the shell at a stop) waits on.
bool PosixTerminal::ReadChunk() {
  if (const std::optional<int> translated = ConsumeTranslatedAhead()) {
    translated_left_ = static_cast<std::size_t>(*translated);
  }
  std::array<char, 256> chunk{};
  const ssize_t count = ::read(key_fd_, chunk.data(), chunk.size());
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
    return true;
  }
  if (count <= 0) {
    return false;
  }
  const auto size = static_cast<std::size_t>(count);
  // Typed ahead under the shell's modes, an Enter came in as a line feed.
  const std::size_t translated = std::min(translated_left_, size);
  std::replace(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(translated), '\n', '\r');
  translated_left_ -= translated;
  buffer_.assign(chunk.data(), size);
  buffer_start_ = 0;
  return true;
}

// Asked after every key from redirected input too, so it costs no system call but while the
// terminal is left to the shell.
TerminalChange PosixTerminal::ConsumeChange() {
  return dockward::ConsumeChange();
}

long PosixTerminal::Resumes() const {
  return dockward::Resumes();
}

void PosixTerminal::SetCursorMidRow(bool mid_row) {
  dockward::SetCursorMidRow(mid_row);
}

void PosixTerminal::SetStopSequences(std::string_view stop, std::string_view resume) {
  dockward::SetStopSequences(stop, resume);
}

void PosixTerminal::DiscardTypeAhead() {
  buffer_.clear();
  buffer_start_ = 0;
  if (read_fd_ >= 0) {
    ::tcflush(read_fd_, TCIFLUSH);
    static_cast<void>(ConsumeTranslatedAhead());
    translated_left_ = 0;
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
