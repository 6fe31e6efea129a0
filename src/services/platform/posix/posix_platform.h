#pragma once

// The POSIX machine behind the platform seam: its parts, which the native platform puts
// together.

#include "services/platform/platform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dockward {

class PosixFileSystem final : public FileSystem {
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
};

// What an errno value that a file operation gave means to the program.
FileFailure ErrnoFailure(int errno_value, FileOperation operation);

class PosixScriptStreams final : public ScriptStreams {
public:
  SysResult OpenInput(const std::string& name) override;
  SysResult ReadInput(int handle, std::span<std::uint8_t> into) override;
  void CloseInput(int handle) override;
  SysResult Write(StandardOutput output, std::string_view bytes) override;
  bool IsReaderGone(int error) const override;
  std::string Explain(int error) const override;
};

class PosixClock final : public Clock {
public:
  LocalTime Now() override;
  void Sleep(int milliseconds) override;
};

// Standard input and output as plain byte streams.
class PosixStream final : public Stream {
public:
  PosixStream();
  StreamWrite Write(std::string_view bytes) override;
  std::optional<std::uint8_t> ReadByte() override;
  bool TakeLineFeedAfterCarriageReturn() override;

private:
  bool input_is_file_;
};

// The console's terminal: keys from standard input when that is the terminal, the screen on
// standard output when that is, and the controlling terminal for whichever is redirected.
// The terminal is in raw mode from Open to the destructor. It is put back as it was also when a
// signal ends the run, and while a stop from outside (SIGTSTP, SIGTTIN, SIGTTOU) holds it;
// when the run continues in the foreground it is taken again.
class PosixTerminal final : public Terminal {
public:
  // Null when neither standard input nor standard output is a terminal, or the terminal
  // can't be reached or put in raw mode. The restore sequence is what a signal that ends the
  // run writes to put the screen back; the console, which sets the screen up, provides it.
  static std::unique_ptr<PosixTerminal> Open(bool input_is_console, bool output_is_console,
                                             std::string_view restore);
  ~PosixTerminal() override;

  void Write(std::string_view bytes) override;
  std::optional<std::uint8_t> ReadByte(int timeout_ms) override;
  void DiscardTypeAhead() override;
  void PutBack(std::string_view bytes) override;
  TerminalSize Size() override;
  void SetStopSequences(std::string_view stop, std::string_view resume) override;
  TerminalChange ConsumeChange() override;
  long Resumes() const override;
  void SetCursorMidRow(bool mid_row) override;

private:
  PosixTerminal(int read_fd, int write_fd, bool owns_read, bool owns_write, int output_watch_fd);
  bool ReadChunk();

  int read_fd_;
  int write_fd_;
  bool owns_read_;
  bool owns_write_;
  // Standard output where it is redirected, watched while a key is awaited for its reader
  // going away; -1, which poll passes over, where it is the terminal.
  int output_watch_fd_;
  // The terminal's keys read without blocking, on a description of the program's own; read_fd_
  // where none could be opened. read_fd_ itself blocks, for the read that stops the run in the
  // background.
  int own_key_fd_;
  int key_fd_;
  std::string buffer_;
  std::size_t buffer_start_ = 0;
  // How many of the bytes still to be read came in under the shell's modes.
  std::size_t translated_left_ = 0;
};

// Writes every byte unless the system refuses, and then gives up: the errno value of that
// refusal, 0 when there was none.
int WriteAll(int fd, std::string_view bytes);

// The first thing at start-up: a standard stream that the parent left closed would give its
// number to the next file opened, the data file, which would then be written with the screens
// or read as keys. Each closed one is opened on /dev/null instead, so that closed input reads
// as input at its end and closed output goes nowhere. False when one stays closed.
bool OpenClosedStandardStreams();

// A write to a pipe whose reader went away, or past the file-size limit, fails as a write
// instead of killing the process with the terminal still in the program's modes: EPIPE on
// standard output ends the run on its own way out, EFBIG on the data file is error 61.
void IgnoreWriteSignals();

} // namespace dockward
