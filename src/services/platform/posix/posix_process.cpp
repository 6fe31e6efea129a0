#include "services/platform/posix/posix_platform.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace dockward {

namespace {

struct StandardStream {
  int fd;
  int flags;
};

constexpr std::array<StandardStream, 3> kStandardStreams{{
    {STDIN_FILENO, O_RDONLY},
    {STDOUT_FILENO, O_WRONLY},
    {STDERR_FILENO, O_WRONLY},
}};

} // namespace

// Opened in order, each closed stream gets the lowest free number, which is its own.
bool OpenClosedStandardStreams() {
  for (const StandardStream& stream : kStandardStreams) {
    if (::fcntl(stream.fd, F_GETFD) >= 0 || errno != EBADF) {
      continue;
    }
    const int fd = ::open("/dev/null", stream.flags | O_NOCTTY);
    if (fd != stream.fd) {
      if (fd >= 0) {
        ::close(fd);
      }
      return false;
    }
  }
  return true;
}

void IgnoreWriteSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace dockward
