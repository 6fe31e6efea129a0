#include "services/platform/posix_platform.h"

#include <cerrno>
#include <unistd.h>

namespace dockward {

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

void PosixStream::Write(std::string_view bytes) {
  WriteAll(STDOUT_FILENO, bytes);
}

// One byte a call, so that the input after the line being read stays for the next reader.
std::optional<std::uint8_t> PosixStream::ReadByte() {
  std::uint8_t byte = 0;
  while (true) {
    const ssize_t count = ::read(STDIN_FILENO, &byte, 1);
    if (count == 1) {
      return byte;
    }
    if (count < 0 && errno == EINTR) {
      continue;
    }
    return std::nullopt;
  }
}

bool StandardInputIsConsole() {
  return ::isatty(STDIN_FILENO) == 1;
}
bool StandardOutputIsConsole() {
  return ::isatty(STDOUT_FILENO) == 1;
}

} // namespace dockward
