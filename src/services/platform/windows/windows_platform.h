#pragma once

// The Windows machine behind the platform seam: its parts, which the native platform puts
// together.

#include "services/platform/platform.h"
#include "services/platform/windows/windows_key_table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dockward {

// Handles of the Windows API, without its header.
using WindowsHandle = void*;

// Files opened with every kind of sharing, so that the game goes on using its data file as it
// likes, read and written at an offset given with each transfer.
class WindowsFileSystem final : public FileSystem {
public:
  SysResult Open(const std::string& name, FileAccess access) override;
  SysResult CreateExclusiveAndFlushDirectory(const std::string& name) override;
  SysResult ChangeDirectory(const std::string& directory) override;
  std::vector<std::string> ListCurrentDirectory() override;
  SysResult ReadAt(int handle, std::span<std::uint8_t> into, std::int64_t offset) override;
  SysResult WriteAt(int handle, std::span<const std::uint8_t> from, std::int64_t offset) override;
  SysResult Flush(int handle) override;
  void Close(int handle) override;
  SysResult CreateExclusive(const std::string& name) override;
  OpenedRegularFile OpenRegularForReading(const std::string& name) override;
  SysResult Remove(const std::string& name) override;
  SysResult FlushDirectory(const std::string& name) override;
  std::optional<FileIdentity> IdentityOf(int handle) override;
  std::optional<FileIdentity> IdentityOfName(const std::string& name) override;
  SysResult Lock(int handle, int wait_ms) override;
  void Unlock(int handle) override;
  FileFailure Failure(int error, FileOperation operation) const override;
  std::string ResolvedName(const std::string& name) override;
  std::optional<std::uint64_t> LinkCount(int handle) override;
  bool IsNameTaken(int error) const override;

private:
  WindowsHandle HandleOf(int handle) const;
  // The seam's number for a handle just opened.
  SysResult Keep(WindowsHandle handle);

  // The seam's small handle numbers index the open files.
  std::vector<WindowsHandle> open_;
};

// Standard input and output as bytes and a file opened by its wide name; a console output
// written as UTF-16, so that every character shows as itself.
class WindowsScriptStreams final : public ScriptStreams {
public:
  WindowsScriptStreams();
  SysResult OpenInput(const std::string& name) override;
  SysResult ReadInput(int handle, std::span<std::uint8_t> into) override;
  void CloseInput(int handle) override;
  SysResult Write(StandardOutput output, std::string_view bytes) override;
  bool IsReaderGone(int error) const override;
  std::string Explain(int error) const override;

private:
  WindowsHandle HandleOf(int handle) const;

  // The seam's small handle numbers index the open files.
  std::vector<WindowsHandle> open_;
};

// Whether a write's error says that the pipe's reader went away.
bool IsPipeReaderGone(unsigned long error);

class WindowsClock final : public Clock {
public:
  LocalTime Now() override;
  void Sleep(int milliseconds) override;
};

// Standard input and output as plain byte streams, with no translation of line ends.
class WindowsStream final : public Stream {
public:
  WindowsStream();
  StreamWrite Write(std::string_view bytes) override;
  std::optional<std::uint8_t> ReadByte() override;
  bool TakeLineFeedAfterCarriageReturn() override;

private:
  WindowsHandle input_;
  WindowsHandle output_;
  bool input_is_file_;
};

// The console: its key events read as the bytes a terminal sends for the same keys, the
// screen written as UTF-16 with its virtual-terminal processing on. Keys come from standard
// input when that is the console; the screen goes to standard output when that is, else to
// the console itself (CONOUT$), for the echo of what is typed. Its modes and cursor are put
// back in the destructor, and also when the window is closed or the user logs off.
class WindowsConsole final : public Terminal {
public:
  // Null when neither standard input nor standard output is the console, or it can't be
  // reached. restore is what the console model writes to put its screen settings back.
  static std::unique_ptr<WindowsConsole> Open(bool input_is_console, bool output_is_console,
                                              std::string_view restore);
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;
  ~WindowsConsole() override;

  void Write(std::string_view bytes) override;
  std::optional<std::uint8_t> ReadByte(int timeout_ms) override;
  void DiscardTypeAhead() override;
  void PutBack(std::string_view bytes) override;
  TerminalSize Size() override;
  // Nothing stops a Windows program from outside and lets it go on later, so there is no
  // screen to set up again.
  void SetStopSequences(std::string_view, std::string_view) override {}
  TerminalChange ConsumeChange() override { return TerminalChange::kNone; }
  long Resumes() const override { return 0; }
  void SetCursorMidRow(bool /*mid_row*/) override {}

private:
  WindowsConsole(WindowsHandle input, WindowsHandle output, bool owns_output);
  void AnswerCursorRequest();
  bool ReadKeyEvents(int timeout_ms);
  bool TakeBreak();

  WindowsHandle input_;
  WindowsHandle output_;
  bool owns_output_;
  ConsoleKeyTranslator keys_;
  std::string buffer_;
  std::size_t buffer_start_ = 0;
};

} // namespace dockward
