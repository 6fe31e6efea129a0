#include "services/platform/posix/posix_platform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dockward {

namespace {

int DescriptorOf(int handle) {
  return handle == ScriptStreams::kStandardInput ? STDIN_FILENO : handle;
}

} // namespace

SysResult PosixScriptStreams::OpenInput(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return {0, errno};
  }
  return {fd, 0};
}

// A read that a signal interrupted before it gave anything is made again.
SysResult PosixScriptStreams::ReadInput(int handle, std::span<std::uint8_t> into) {
  while (true) {
    const ssize_t count = ::read(DescriptorOf(handle), into.data(), into.size());
    if (count >= 0) {
      return {count, 0};
    }
    if (errno != EINTR) {
      return {0, errno};
    }
  }
}

void PosixScriptStreams::CloseInput(int handle) {
  if (handle != kStandardInput) {
    ::close(handle);
  }
}

SysResult PosixScriptStreams::Write(StandardOutput output, std::string_view bytes) {
  const int fd = output == StandardOutput::kResults ? STDOUT_FILENO : STDERR_FILENO;
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return {0, errno};
    }
    // A write that stores nothing and names no error has met the end of the medium.
    if (count == 0) {
      return {0, ENOSPC};
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return {};
}

// SIGPIPE is ignored, so that a reader that went away shows as EPIPE.
bool PosixScriptStreams::IsReaderGone(int error) const {
  return error == EPIPE;
}

std::string PosixScriptStreams::Explain(int error) const {
  return std::strerror(error);
}

} // namespace dockward
