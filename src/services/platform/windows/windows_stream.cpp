#include "services/platform/native_platform.h"
#include "services/platform/windows/windows_platform.h"

#define WIN32_LEAN_AND_MEAN
#include <algorithm>
#include <limits>
#include <windows.h>

namespace dockward {

namespace {

constexpr std::uint8_t kLineFeed = 10;

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

} // namespace

WindowsStream::WindowsStream()
    : input_(GetStdHandle(STD_INPUT_HANDLE)), output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      input_is_file_(GetFileType(input_) == FILE_TYPE_DISK) {}

// A pipe whose reader went away refuses the write with one of two codes: the reader closed
// its end (ERROR_NO_DATA) or is gone altogether (ERROR_BROKEN_PIPE). Any other refusal, such
// as a stream that was never there, is ignored.
StreamWrite WindowsStream::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD count = 0;
    const auto size =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
    if (!WriteFile(output_, bytes.data(), size, &count, nullptr)) {
      const DWORD error = GetLastError();
      return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ? StreamWrite::kReaderGone
                                                                  : StreamWrite::kDone;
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

bool StandardInputIsConsole() {
  return IsConsole(GetStdHandle(STD_INPUT_HANDLE));
}

bool StandardOutputIsConsole() {
  return IsConsole(GetStdHandle(STD_OUTPUT_HANDLE));
}

} // namespace dockward
