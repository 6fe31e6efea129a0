#include "services/platform/native_platform.h"
#include "services/platform/windows/windows_platform.h"

#define WIN32_LEAN_AND_MEAN
#include <algorithm>
#include <array>
#include <limits>
#include <windows.h>

namespace dockward {

namespace {

constexpr std::uint8_t kLineFeed = 10;

// How a pipe whose reader went away refuses a write: the reader closed its end, is gone
// altogether, or was never connected, as Wine reports a Unix pipe without a reader.
constexpr std::array<DWORD, 3> kReaderGoneErrors = {ERROR_NO_DATA, ERROR_BROKEN_PIPE,
                                                    ERROR_PIPE_NOT_CONNECTED};

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

} // namespace

WindowsStream::WindowsStream()
    : input_(GetStdHandle(STD_INPUT_HANDLE)), output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      input_is_file_(GetFileType(input_) == FILE_TYPE_DISK) {}

// A pipe whose reader went away is told to the caller, which ends the run; a refusal for any
// other reason, such as a stream that was never there, is ignored.
StreamWrite WindowsStream::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD count = 0;
    const auto size =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
    if (!WriteFile(output_, bytes.data(), size, &count, nullptr)) {
      return IsPipeReaderGone(GetLastError()) ? StreamWrite::kReaderGone : StreamWrite::kDone;
    }
    if (count == 0) {
      return StreamWrite::kDone;
    }
    bytes.remove_prefix(count);
  }
  return StreamWrite::kDone;
}

// One byte a call, so that the input after the line being read stays for the next reader. The
// end of a pipe shows as a failure, the end of a file as a read of nothing.
std::optional<std::uint8_t> WindowsStream::ReadByte() {
  std::uint8_t byte = 0;
  DWORD count = 0;
  if (!ReadFile(input_, &byte, 1, &count, nullptr) || count != 1) {
    return std::nullopt;
  }
  return byte;
}

// The next byte is read and, unless it is the line feed, the file position goes back before
// it: the next reader of the file gets exactly what follows the line.
bool WindowsStream::TakeLineFeedAfterCarriageReturn() {
  if (!input_is_file_) {
    return false;
  }
  std::uint8_t byte = 0;
  DWORD count = 0;
  if (!ReadFile(input_, &byte, 1, &count, nullptr)) {
    return false;
  }
  if (count == 0 || byte == kLineFeed) {
    return true;
  }
  LARGE_INTEGER back{};
  back.QuadPart = -1;
  return SetFilePointerEx(input_, back, nullptr, FILE_CURRENT) != 0;
}

bool IsPipeReaderGone(unsigned long error) {
  return std::ranges::find(kReaderGoneErrors, error) != kReaderGoneErrors.end();
}

bool StandardInputIsConsole() {
  return IsConsole(GetStdHandle(STD_INPUT_HANDLE));
}

bool StandardOutputIsConsole() {
  return IsConsole(GetStdHandle(STD_OUTPUT_HANDLE));
}

} // namespace dockward
