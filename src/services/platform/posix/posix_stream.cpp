#include "services/platform/native_platform.h"
#include "services/platform/posix/posix_platform.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace dockward {

namespace {

constexpr std::uint8_t kLineFeed = 10;

bool IsRegularFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// One byte of standard input: the count that one read gave, 1 with the byte, 0 at the end of
// the input, -1 when the system refused.
ssize_t ReadInputByte(std::uint8_t& byte) {
  while (true) {
    const ssize_t count = ::read(STDIN_FILENO, &byte, 1);
    if (count >= 0 || errno != EINTR) {
      return count;
    }
  }
}

} // namespace

PosixStream::PosixStream() : input_is_file_(IsRegularFile(STDIN_FILENO)) {}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return count < 0 ? errno : 0;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return 0;
}

// SIGPIPE is ignored, so that a reader that went away shows here as EPIPE.
StreamWrite PosixStream::Write(std::string_view bytes) {
  return WriteAll(STDOUT_FILENO, bytes) == EPIPE ? StreamWrite::kReaderGone : StreamWrite::kDone;
}

// One byte a call, so that the input after the line being read stays for the next reader.
std::optional<std::uint8_t> PosixStream::ReadByte() {
  std::uint8_t byte = 0;
  if (ReadInputByte(byte) != 1) {
    return std::nullopt;
  }
  return byte;
}

// The next byte is read, and the file position goes back before it unless it is the line feed:
// the next reader of the file gets exactly what follows the line. A line feed, by far the most
// common byte there, costs one call.
bool PosixStream::TakeLineFeedAfterCarriageReturn() {
  if (!input_is_file_) {
    return false;
  }
  std::uint8_t byte = 0;
  const ssize_t count = ReadInputByte(byte);
  if (count < 0) {
    return false;
  }
  return count == 0 || byte == kLineFeed || ::lseek(STDIN_FILENO, -1, SEEK_CUR) >= 0;
}

bool StandardInputIsConsole() {
  return ::isatty(STDIN_FILENO) == 1;
}
bool StandardOutputIsConsole() {
  return ::isatty(STDOUT_FILENO) == 1;
}

} // namespace dockward
