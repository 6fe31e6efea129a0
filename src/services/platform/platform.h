#pragma once

// The seam between the program and the machine: the console's terminal, the standard
// streams, the file system and the clock. Each has one real implementation for POSIX
// (posix/) and one for Windows (windows/), and one for the tests.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dockward {

// The answer of a system call: a count or handle on success, else the platform's own error
// code (an errno value, or a Windows error code), which FileSystem::Failure explains.
struct SysResult {
  std::int64_t value = 0;
  int error = 0;
  bool Failed() const { return error != 0; }
};

enum class FileAccess { kReadWrite, kWriteOnly, kReadOnly };

enum class FileOperation { kOpen, kRead, kWrite, kFlush };

// Which file a handle or a name reaches: the same two numbers for the same file, whatever name
// it is reached by (a device and an inode, or a volume's serial number and a file index).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What a failed file operation means to the program: the numbered error it raises (0 when it
// is no failure of that operation) and, for opening, whether asking again with less access may
// get past it.
struct FileFailure {
  int error_number = 0;
  bool access_refusal = false;
  bool operator==(const FileFailure&) const = default;
};

// Where the writers' lock lies: a terabyte into the file, where no data file reaches, as
// SQLite keeps its lock bytes apart from the pages it reads and writes.
inline constexpr std::int64_t kWritersLockOffset = std::int64_t{1} << 40;
inline constexpr std::int64_t kWritersLockLength = 1;

// What stands at a name, seen without following a symlink.
enum class FileKind { kNothing, kRegular, kSymlink, kFifo, kDirectory, kDevice, kOther };

// A regular file opened, its handle in opened.value; else opened.error, or the kind of what
// stands at the name instead (opened then holds no handle and no error).
struct OpenedRegularFile {
  SysResult opened;
  FileKind kind = FileKind::kNothing;
};

class FileSystem {
public:
  virtual ~FileSystem() = default;
  // Opens an existing file of the current directory; never creates one.
  virtual SysResult Open(const std::string& name, FileAccess access) = 0;
  // Creates a file for writing only where nothing stands at name yet (a symlink there is
  // never followed: the creation fails), and brings its name to the medium by flushing the
  // directory it lies in; the value is its handle. Failure explains an error as a failure to
  // open.
  virtual SysResult CreateExclusiveAndFlushDirectory(const std::string& name) = 0;
  // Makes directory the current one, for every name from then on. Failure explains an error
  // as a failure to open.
  virtual SysResult ChangeDirectory(const std::string& directory) = 0;
  // The names in the current directory; empty when it can't be listed.
  virtual std::vector<std::string> ListCurrentDirectory() = 0;
  virtual SysResult ReadAt(int handle, std::span<std::uint8_t> into, std::int64_t offset) = 0;
  virtual SysResult WriteAt(int handle, std::span<const std::uint8_t> from,
                            std::int64_t offset) = 0;
  // Brings what was written through handle to the medium: the value is 0 on success.
  virtual SysResult Flush(int handle) = 0;
  virtual void Close(int handle) = 0;

  // Creates a file of the current directory for writing only where nothing stands at name
  // yet, never following a symlink there; the directory's entry reaches the medium with
  // FlushDirectory, when the caller's order of writes says. Failures as of opening.
  virtual SysResult CreateExclusive(const std::string& name) = 0;
  // Opens name for reading only when it is a regular file, without following a symlink at it
  // and without waiting (as opening a FIFO would), and gives the kind of what stands there;
  // anything else is left unopened. An error, ENOENT's kind among them, as of opening.
  virtual OpenedRegularFile OpenRegularForReading(const std::string& name) = 0;
  // Failures as of writing.
  virtual SysResult Remove(const std::string& name) = 0;
  // Brings the entries of the directory that holds name, the files created and removed in it,
  // to the medium.
  virtual SysResult FlushDirectory(const std::string& name) = 0;
  // Nothing when the system can't tell, or the name reaches no file.
  virtual std::optional<FileIdentity> IdentityOf(int handle) = 0;
  virtual std::optional<FileIdentity> IdentityOfName(const std::string& name) = 0;
  // The writers' lock of an open file, taken within wait_ms: the value is 1 when it is taken,
  // 0 when another process still holds it. It lies on bytes far beyond the end of any data
  // file, so that it never stands in the way of a program that reads or writes the file
  // itself. Failures as of opening.
  virtual SysResult Lock(int handle, int wait_ms) = 0;
  virtual void Unlock(int handle) = 0;

  // The meaning of an error code that one of the calls above returned.
  virtual FileFailure Failure(int error, FileOperation operation) const = 0;

  // The names of a file, for what is kept beside it: every name of the file must find it.
  // The name of the file that name reaches through symlinks, as a full path; name itself when
  // it is no symlink, and also when it reaches no file.
  virtual std::string ResolvedName(const std::string& name) = 0;
  // How many names (hard links) the open file has; nothing when the system can't tell.
  virtual std::optional<std::uint64_t> LinkCount(int handle) = 0;
  // Whether an error of a creation says that something has the name already: a file, a link,
  // a directory or a FIFO.
  virtual bool IsNameTaken(int error) const = 0;
};

enum class StandardOutput { kResults, kMessages };

// The standard streams of a program for scripts, and the files it reads its input from: bytes
// as they are on every machine, read and written in large pieces, with no line ends
// translated and no byte that ends the input early. Where an output is the console, what is
// written is UTF-8 and shows as its characters.
class ScriptStreams {
public:
  virtual ~ScriptStreams() = default;
  // The handle of standard input, for ReadInput; never closed.
  static constexpr int kStandardInput = -1;
  // Opens an existing file by its UTF-8 name for reading, never creating one: the value is a
  // handle for ReadInput.
  virtual SysResult OpenInput(const std::string& name) = 0;
  // At most into.size() bytes, as many as one read gives; the value is 0 at the end.
  virtual SysResult ReadInput(int handle, std::span<std::uint8_t> into) = 0;
  virtual void CloseInput(int handle) = 0;
  // Writes every byte, else gives the error that stopped it.
  virtual SysResult Write(StandardOutput output, std::string_view bytes) = 0;
  // Whether an error of Write says that the output's reader went away.
  virtual bool IsReaderGone(int error) const = 0;
  // The system's words for an error of these calls.
  virtual std::string Explain(int error) const = 0;
};

struct LocalTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

class Clock {
public:
  virtual ~Clock() = default;
  // Raises an error when the platform has no local time to give.
  virtual LocalTime Now() = 0;
  virtual void Sleep(int milliseconds) = 0;
};

struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

enum class TerminalChange {
  kNone,
  // A new size: the terminal may have moved what it shows, but nothing else wrote to it.
  kResized,
  // Taken again after a stop: the shell may have written meanwhile, and the size may be new.
  kTakenAgain,
};

// The console: a terminal in raw mode for the whole run.
class Terminal {
public:
  virtual ~Terminal() = default;
  virtual void Write(std::string_view bytes) = 0;
  // The next byte that arrives, or nothing after timeout_ms; a negative timeout waits. Where
  // standard output is redirected, such a wait for a key throws OutputReaderGone when the
  // output's reader goes away: nothing typed from then on could be shown, so nothing more is
  // read. The short waits (an answer of the terminal, the rest of a key's sequence) don't
  // watch: the next wait for a key or write to the output tells.
  virtual std::optional<std::uint8_t> ReadByte(int timeout_ms) = 0;
  virtual void DiscardTypeAhead() = 0;
  // Hands back bytes that were read while waiting for the terminal's answer to a request:
  // keys typed ahead, to be read again first.
  virtual void PutBack(std::string_view bytes) = 0;
  // Zero rows or columns when the terminal does not tell.
  virtual TerminalSize Size() = 0;

  // A stop from outside puts the terminal back as the shell had it, the colour included, by
  // sending stop; when the run continues, the terminal is taken again and resume is sent, which
  // sets up the screen as the console had it (line wrap, scrolling region, cursor hidden).
  virtual void SetStopSequences(std::string_view stop, std::string_view resume) = 0;
  // What has happened to the terminal since the last call, for the screen to catch up with; a
  // second call gives kNone. A wait for a key ends without one when something has.
  virtual TerminalChange ConsumeChange() = 0;
  // Whether what has been written leaves the cursor past the start of a row: a stop, or a
  // signal that ends the run, then ends the line before the shell writes its report there.
  virtual void SetCursorMidRow(bool mid_row) = 0;
  // How often the terminal has been taken again after a stop since the start, without a system
  // call: a stop in the middle of output put the shell's colours back, and the next output has
  // to set its own again.
  virtual long Resumes() const = 0;
};

// What a write to redirected standard output found at the other end.
enum class StreamWrite {
  kDone,       // written, or refused by the system and ignored
  kReaderGone, // a pipe whose reader went away: nothing more can ever reach it
};

// Standard input and output where they are redirected to a file or pipe.
class Stream {
public:
  virtual ~Stream() = default;
  // A write that the system refuses is ignored, but for a pipe whose reader went away.
  virtual StreamWrite Write(std::string_view bytes) = 0;
  // One byte of standard input, and never more; nothing at the end of the input.
  virtual std::optional<std::uint8_t> ReadByte() = 0;
  // Called after a carriage return: where the input is a file, so that looking at the next
  // byte can't wait, a line feed that follows is read too. False where the input can't be
  // looked at so (a pipe or terminal): a line feed that follows is still to be read.
  virtual bool TakeLineFeedAfterCarriageReturn() = 0;
};

struct Platform {
  // The console's terminal, null when there is none to show the echo on.
  Terminal* terminal = nullptr;
  Stream* standard = nullptr;
  bool input_is_console = false;
  bool output_is_console = false;
  FileSystem* files = nullptr;
  Clock* clock = nullptr;
};

} // namespace dockward
