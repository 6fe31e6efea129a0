#include "services/platform/windows/windows_platform.h"
#include "services/platform/windows/windows_text.h"

#define WIN32_LEAN_AND_MEAN
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <mutex>
#include <string>
#include <windows.h>

namespace dockward {

namespace {

// ---------------------------------------------------------------------------------------------
// The console's settings: taken over once, put back from every way out. The control handler
// runs on a thread of its own, so what it needs lives in plain globals.

struct SavedConsole {
  HANDLE input = nullptr; // null when the keys come from redirected input
  HANDLE output = nullptr;
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  COORD buffer_size{};
  bool buffer_widened = false;
  std::wstring restore;
};

SavedConsole saved;
std::atomic<bool> console_taken{false};
std::mutex restoring;
// Ctrl-C and Ctrl-Break as the console's control handler learns of them.
std::atomic<bool> break_pressed{false};
HANDLE break_event = nullptr;

constexpr char kBreakKey = 3; // Ctrl-C
constexpr std::string_view kCursorRequest = "\x1b[6n";
// WriteConsoleW takes a bounded amount at a time.
constexpr std::size_t kWriteChunk = 8192;
constexpr std::size_t kEventsPerRead = 64;

void WriteWide(HANDLE output, std::wstring_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    const std::size_t size = std::min(text.size(), kWriteChunk);
    if (!WriteConsoleW(output, text.data(), static_cast<DWORD>(size), &written, nullptr) ||
        written == 0) {
      return;
    }
    text.remove_prefix(written);
  }
}

// Puts the console back as the run found it: the console model's own sequence for what it set
// up, then the modes, the cursor's shape and visibility and the size of the screen buffer.
void RestoreConsole(bool write_restore_sequence) {
  const std::lock_guard<std::mutex> lock(restoring);
  if (!console_taken.exchange(false)) {
    return;
  }
  if (write_restore_sequence) {
    WriteWide(saved.output, saved.restore);
  }
  if (saved.input != nullptr) {
    SetConsoleMode(saved.input, saved.input_mode);
  }
  SetConsoleMode(saved.output, saved.output_mode);
  SetConsoleCursorInfo(saved.output, &saved.cursor);
  if (saved.buffer_widened) {
    SetConsoleScreenBufferSize(saved.output, saved.buffer_size);
  }
}

// Ctrl-C and Ctrl-Break become the break key of the line editor while it reads the console's
// keys. Else they end the process once this returns, as closing the window, logging off and
// shutting down do: the console is put back first.
BOOL WINAPI OnConsoleControl(DWORD event) {
  const bool break_key = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  if (break_key && saved.input != nullptr) {
    break_pressed = true;
    SetEvent(break_event);
    return TRUE;
  }
  RestoreConsole(true);
  return FALSE;
}

// Wine's console keeps its own model of the screen, in which every character written takes a
// cell, those of escape sequences too, while the terminal it runs in shows what the sequences
// do. Its model's lines then grow long before the terminal's do, and where one reaches the
// width of the model's screen buffer Wine breaks the terminal's line as well. A buffer as wide
// as the console allows keeps that from happening.
bool RunsOnWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void WidenScreenBufferOnWine(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!RunsOnWine() || !GetConsoleScreenBufferInfo(output, &info)) {
    return;
  }
  saved.buffer_size = info.dwSize;
  saved.buffer_widened = SetConsoleScreenBufferSize(output, COORD{SHRT_MAX, info.dwSize.Y}) != 0;
}

// The screen is written with the console's virtual-terminal processing, which knows the
// sequences of the console model; a line feed only moves down, as on a terminal.
bool TakeOutput(HANDLE output) {
  if (!GetConsoleMode(output, &saved.output_mode)) {
    return false;
  }
  const DWORD terminal_mode =
      saved.output_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  if (!SetConsoleMode(output, terminal_mode | DISABLE_NEWLINE_AUTO_RETURN) &&
      !SetConsoleMode(output, terminal_mode)) {
    return false;
  }
  GetConsoleCursorInfo(output, &saved.cursor);
  // Hidden until the console model shows it, while a key is awaited.
  const CONSOLE_CURSOR_INFO hidden{saved.cursor.dwSize, FALSE};
  SetConsoleCursorInfo(output, &hidden);
  return true;
}

// Every key as an event of its own: no line editing, no echo, and Ctrl-C a key rather than a
// signal; mouse and window events are not asked for.
void TakeInput(HANDLE input) {
  GetConsoleMode(input, &saved.input_mode);
  const DWORD not_wanted = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                           ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;
  SetConsoleMode(input, saved.input_mode & ~not_wanted);
}

HANDLE OpenConsoleDevice(const wchar_t* name) {
  const HANDLE handle =
      CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// The key table writes the console's numbers out, so that it builds and is tested on every
// machine; here, where the system's own are at hand, they must agree.
static_assert(console_keys::kRightAlt == RIGHT_ALT_PRESSED);
static_assert(console_keys::kLeftAlt == LEFT_ALT_PRESSED);
static_assert(console_keys::kRightCtrl == RIGHT_CTRL_PRESSED);
static_assert(console_keys::kLeftCtrl == LEFT_CTRL_PRESSED);
static_assert(console_keys::kShift == SHIFT_PRESSED);
static_assert(console_keys::kCancel == VK_CANCEL && console_keys::kBackspace == VK_BACK &&
              console_keys::kTab == VK_TAB && console_keys::kReturn == VK_RETURN &&
              console_keys::kAlt == VK_MENU && console_keys::kEscape == VK_ESCAPE);
static_assert(console_keys::kPageUp == VK_PRIOR && console_keys::kPageDown == VK_NEXT &&
              console_keys::kEnd == VK_END && console_keys::kHome == VK_HOME &&
              console_keys::kLeft == VK_LEFT && console_keys::kUp == VK_UP &&
              console_keys::kRight == VK_RIGHT && console_keys::kDown == VK_DOWN &&
              console_keys::kInsert == VK_INSERT && console_keys::kDelete == VK_DELETE &&
              console_keys::kF1 == VK_F1 && console_keys::kF12 == VK_F12);

ConsoleKeyEvent KeyEventOf(const KEY_EVENT_RECORD& record) {
  return {record.bKeyDown != 0, record.wRepeatCount, record.wVirtualKeyCode,
          static_cast<char16_t>(record.uChar.UnicodeChar), record.dwControlKeyState};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The console

std::unique_ptr<WindowsConsole> WindowsConsole::Open(bool input_is_console, bool output_is_console,
                                                     std::string_view restore) {
  if (!input_is_console && !output_is_console) {
    return nullptr;
  }
  const HANDLE input = input_is_console ? GetStdHandle(STD_INPUT_HANDLE) : nullptr;
  const HANDLE output =
      output_is_console ? GetStdHandle(STD_OUTPUT_HANDLE) : OpenConsoleDevice(L"CONOUT$");
  if (output == nullptr || !TakeOutput(output)) {
    if (!output_is_console && output != nullptr) {
      CloseHandle(output);
    }
    return nullptr;
  }
  saved.input = input;
  saved.output = output;
  saved.restore = WideText(restore);
  if (input != nullptr) {
    TakeInput(input);
  }
  WidenScreenBufferOnWine(output);
  break_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  console_taken = true;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  return std::unique_ptr<WindowsConsole>(new WindowsConsole(input, output, !output_is_console));
}

WindowsConsole::WindowsConsole(WindowsHandle input, WindowsHandle output, bool owns_output)
    : input_(input), output_(output), owns_output_(owns_output) {}

WindowsConsole::~WindowsConsole() {
  RestoreConsole(false);
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  if (owns_output_) {
    CloseHandle(output_);
  }
}

// The cursor position request never reaches the screen: the console answers it from its
// screen buffer, as a terminal would, and the answer waits among the keys.
void WindowsConsole::Write(std::string_view bytes) {
  for (std::size_t request = bytes.find(kCursorRequest); request != std::string_view::npos;
       request = bytes.find(kCursorRequest)) {
    WriteWide(output_, WideText(bytes.substr(0, request)));
    AnswerCursorRequest();
    bytes.remove_prefix(request + kCursorRequest.size());
  }
  WriteWide(output_, WideText(bytes));
}

void WindowsConsole::AnswerCursorRequest() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output_, &info)) {
    return;
  }
  const int row = info.dwCursorPosition.Y - info.srWindow.Top + 1;
  const int column = info.dwCursorPosition.X - info.srWindow.Left + 1;
  buffer_ +=
      "\x1b[" + std::to_string(std::max(row, 1)) + ";" + std::to_string(std::max(column, 1)) + "R";
}

// Key events come several at a time; what they make is handed out byte by byte.
std::optional<std::uint8_t> WindowsConsole::ReadByte(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (buffer_start_ == buffer_.size()) {
    buffer_.clear();
    buffer_start_ = 0;
    int left_ms = -1;
    if (timeout_ms >= 0) {
      left_ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                   std::chrono::steady_clock::now())
                 .count()));
    }
    if (!ReadKeyEvents(left_ms) && buffer_.empty()) {
      return std::nullopt;
    }
  }
  return static_cast<std::uint8_t>(buffer_[buffer_start_++]);
}

// Waits up to timeout_ms (for ever when negative) for key events or a break, and adds their
// bytes; false when the time ran out or there is nothing to wait for.
bool WindowsConsole::ReadKeyEvents(int timeout_ms) {
  if (TakeBreak()) {
    return true;
  }
  if (input_ == nullptr) {
    return false;
  }
  const std::array<HANDLE, 2> waited = {input_, break_event};
  const DWORD woken =
      WaitForMultipleObjects(static_cast<DWORD>(waited.size()), waited.data(), FALSE,
                             timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
  if (woken == WAIT_OBJECT_0 + 1) {
    TakeBreak();
    return true;
  }
  if (woken != WAIT_OBJECT_0) {
    return false;
  }
  std::array<INPUT_RECORD, kEventsPerRead> records{};
  DWORD count = 0;
  if (!ReadConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &count)) {
    return false;
  }
  for (DWORD index = 0; index < count; ++index) {
    if (records[index].EventType == KEY_EVENT) {
      buffer_ += keys_.BytesOf(KeyEventOf(records[index].Event.KeyEvent));
    }
  }
  return true;
}

// A break that the control handler saw, as the break key. The event is reset before the flag is
// looked at, so that a break seen between the two is taken now or wakes the next wait.
bool WindowsConsole::TakeBreak() {
  ResetEvent(break_event);
  if (!break_pressed.exchange(false)) {
    return false;
  }
  buffer_ += kBreakKey;
  return true;
}

void WindowsConsole::DiscardTypeAhead() {
  buffer_.clear();
  buffer_start_ = 0;
  break_pressed = false;
  ResetEvent(break_event);
  if (input_ != nullptr) {
    FlushConsoleInputBuffer(input_);
  }
}

void WindowsConsole::PutBack(std::string_view bytes) {
  buffer_ = std::string(bytes) + buffer_.substr(buffer_start_);
  buffer_start_ = 0;
}

TerminalSize WindowsConsole::Size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output_, &info)) {
    return {};
  }
  return {info.srWindow.Bottom - info.srWindow.Top + 1,
          info.srWindow.Right - info.srWindow.Left + 1};
}

} // namespace dockward
