#pragma once

// How the run's failures travel. A numbered error is thrown as a RunError, a break as a
// BreakKeyPressed and the end of standard output's reader as an OutputReaderGone, each caught
// where its comment below says; anything else that is thrown, such as std::bad_alloc, passes
// RunDockward and is caught by main.

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace dockward {

// The numbered errors of the program. A failure anywhere is one of these, thrown as a
// RunError.
namespace errors {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kDeviceFault = 25;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kInvalidSyntax = 200;
} // namespace errors

// A numbered error on its way to the error trap. RunDockward catches it and hands its number
// to ErrorTrap, which ends the run; apart from that only two places catch one: AnswerAsInteger,
// where a number that no 16-bit integer holds (6, 13) becomes the edit's refusal, and the
// error trap itself, where a failure while printing its message gives the last report instead.
// In dockward-ports, RunPorts alone catches it, prints its detail and exits with its number.
class RunError : public std::exception {
public:
  explicit RunError(int number, std::string detail = {}, std::string file = {})
      : number_(number), detail_(std::move(detail)), file_(std::move(file)) {}
  int Number() const { return number_; }
  // What a program for scripts says about the failure besides its number; empty when the
  // number says it all.
  const std::string& Detail() const { return detail_; }
  // The name of the file that failed, as it stands in the directory; empty for a failure of
  // no file.
  const std::string& File() const { return file_; }
  const char* what() const noexcept override;

private:
  int number_;
  std::string detail_;
  std::string file_;
};

// Raises number when it lies in 1..255, and error 5 for any other number.
[[noreturn]] void RaiseError(int number);
[[noreturn]] void RaiseError(int number, std::string detail);
// The same for a failure of the file named.
[[noreturn]] void RaiseFileError(int number, std::string file);

// The number of the error being handled; 0 while none is.
int CurrentError();
void SetCurrentError(int number);

// The message text of an error number, "Unprintable error" for a number without one.
std::string_view ErrorMessages(int number);

// The break key, pressed while a line was typed: no error, but the run ends at once, with
// "*Break*" already written. It travels apart from the errors so that nothing on its way
// treats it as one: only RunDockward catches it, past the error trap, to end the run.
struct BreakKeyPressed {};

// Standard output is a pipe whose reader went away (a pager quit, `head` had its lines): the
// run ends at once, as the signal of a closed pipe would end it, but on the program's own way
// out, so that the terminal is put back. Nothing is read or written after it, also not by the
// error trap, so it travels apart from the errors too: only RunDockward catches it, around the
// whole run and its end.
struct OutputReaderGone {};

} // namespace dockward
