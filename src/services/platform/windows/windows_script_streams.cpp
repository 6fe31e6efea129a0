/*
 * Reads input from standard input or from files opened by name, and writes bytes to standard
 * output or standard error. Callers hold small numbers that index a shared list of open handles;
 * each read or close turns the number back into a handle. Output is sent as UTF-16 to a console
 * and byte for byte to a file or pipe. Failures come back as the Windows error code, which can
 * then be explained as text.
 */
#include "services/platform/windows/windows_platform.h"
#include "services/platform/windows/windows_text.h"

#define WIN32_LEAN_AND_MEAN
#include <algorithm>
#include <limits>
#include <windows.h>

namespace dockward {

namespace {

// The input may be renamed or replaced while it is read.
constexpr DWORD kShareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Has to run straight after the failed call, since a later API call may overwrite the thread's
// error code.
SysResult LastError() {
  return {0, static_cast<int>(GetLastError())};
}

// A span of 5 GiB gives 4294967295 here; the write loops send the remaining 1073741825 bytes in
// another pass.
DWORD TransferSize(std::size_t bytes) {
  return static_cast<DWORD>(std::min<std::size_t>(bytes, std::numeric_limits<DWORD>::max()));
}

// GetConsoleMode fails for a file or pipe, so redirected output counts as no console.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// The console takes UTF-16: written so, a name beyond ASCII shows as its characters whatever
// the console's code page.
SysResult WriteToConsole(HANDLE console, std::string_view bytes) {
  std::wstring wide = WideText(bytes);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    DWORD count = 0;
    if (!WriteConsoleW(console, rest.data(), TransferSize(rest.size()), &count, nullptr)) {
      return LastError();
    }
    rest.remove_prefix(count);
  }
  return {};
}

SysResult WriteToFile(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD count = 0;
    if (!WriteFile(file, bytes.data(), TransferSize(bytes.size()), &count, nullptr)) {
      return LastError();
    }
    // A successful write that moved nothing would leave the loop spinning, so it ends as a full
    // disk.
    if (count == 0) {
      return {0, ERROR_DISK_FULL};
    }
    bytes.remove_prefix(count);
  }
  return {};
}

} // namespace

WindowsScriptStreams::WindowsScriptStreams() = default;

SysResult WindowsScriptStreams::OpenInput(const std::string& name) {
  const HANDLE handle = CreateFileW(WideText(name).c_str(), GENERIC_READ, kShareEverything, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return LastError();
  }
  open_.push_back(handle);
  return {static_cast<std::int64_t>(open_.size() - 1), 0};
}

// The end of a pipe shows as a broken pipe: it is the end of the input.
SysResult WindowsScriptStreams::ReadInput(int handle, std::span<std::uint8_t> into) {
  DWORD count = 0;
  if (!ReadFile(HandleOf(handle), into.data(), TransferSize(into.size()), &count, nullptr)) {
    // The end of a file needs no case here: ReadFile succeeds with a count of 0.
    return GetLastError() == ERROR_BROKEN_PIPE ? SysResult{} : LastError();
  }
  return {count, 0};
}

void WindowsScriptStreams::CloseInput(int handle) {
  if (handle == kStandardInput) {
    return;
  }
  const WindowsHandle open = HandleOf(handle);
  if (open != INVALID_HANDLE_VALUE) {
    CloseHandle(open);
    // The slot stays, so other numbers keep their meaning, and closing the same number twice does
    // nothing.
    open_[static_cast<std::size_t>(handle)] = INVALID_HANDLE_VALUE;
  }
}

SysResult WindowsScriptStreams::Write(StandardOutput output, std::string_view bytes) {
  const HANDLE handle =
      GetStdHandle(output == StandardOutput::kResults ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  return IsConsole(handle) ? WriteToConsole(handle, bytes) : WriteToFile(handle, bytes);
}

bool WindowsScriptStreams::IsReaderGone(int error) const {
  return IsPipeReaderGone(static_cast<unsigned long>(error));
}

// The system's message without the line end and full stop it comes with.
std::string WindowsScriptStreams::Explain(int error) const {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) {
    return "Windows error " + std::to_string(error);
  }
  std::wstring_view message(text, length);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                              message.back() == L'.' || message.back() == L' ')) {
    message.remove_suffix(1);
  }
  // Copied before the buffer is freed, because the view points into it. "Access is denied.\r\n"
  // becomes "Access is denied".
  std::string explained = Utf8Text(message);
  LocalFree(text);
  return explained;
}

WindowsHandle WindowsScriptStreams::HandleOf(int handle) const {
  if (handle == kStandardInput) {
    return GetStdHandle(STD_INPUT_HANDLE);
  }
  const auto slot = static_cast<std::size_t>(handle);
  return handle < 0 || slot >= open_.size() ? INVALID_HANDLE_VALUE : open_[slot];
}

} // namespace dockward
