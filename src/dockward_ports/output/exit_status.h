#pragma once

// The exit statuses of dockward-ports beyond the data file's own error numbers, which it
// gives as dockward has them (53 missing, 75 refused access, ...). The two from sysexits.h
// are raised as numbered errors with a detail that says what was wrong.

namespace dockward::ports {

inline constexpr int kSuccess = 0;
// check found a stored value that the editor would refuse to write.
inline constexpr int kFoundSomething = 1;
// A wrong command line (EX_USAGE).
inline constexpr int kUsageError = 64;
// Input refused or malformed, nothing written (EX_DATAERR).
inline constexpr int kDataRefused = 65;
// apply's input file could not be read (EX_NOINPUT).
inline constexpr int kInputMissing = 66;
// A failure the program did not foresee (EX_SOFTWARE), such as memory running out.
inline constexpr int kInternalError = 70;
// The undo file could not be created, or exists already (EX_CANTCREAT).
inline constexpr int kCannotCreate = 73;
// Standard output could not be written (EX_IOERR); a reader that went away gives 141, as a
// shell reports a program ended by a closed pipe.
inline constexpr int kOutputFailed = 74;
inline constexpr int kReaderGone = 141;

} // namespace dockward::ports
