#pragma once

// The terminal held through signals and job control: the modes and screen set-up that a
// signal's handler puts back for the shell and takes again when the run continues. The
// terminal's reads and writes ask here whether the run has been taken again.

#include "services/platform/platform.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace dockward {

// Puts the terminal whose modes are at fd into the program's modes and sets the handlers that
// put them back. The restore sequence goes to screen when a signal ends or stops the run.
// False when the terminal's modes can't be had or set.
bool HoldTerminal(int fd, int screen, bool keys_from_terminal, std::string_view restore);
// Puts the shell's modes back for good.
void ReleaseTerminal();
// What is sent to the screen when a stop leaves the terminal to the shell, and when the
// terminal is taken again.
void SetStopSequences(std::string_view stop, std::string_view resume);
// Whether what has been written leaves the cursor past the start of a row: a stop or a
// signal's end then ends the line before the shell writes its report.
void SetCursorMidRow(bool mid_row);

// Readable once the terminal has been taken again or has changed its size, so that a wait for
// a key ends.
int WakeDescriptor();
void DrainWakePipe();
bool TakenAgain();
bool Resized();
// Whether a stop has left the terminal to the shell and the run is not yet in the foreground
// again, where it must not read from the terminal or set its modes.
bool LeftToShell();
// While the terminal is left to the shell: takes it again where the run is in the foreground;
// else, once for each time the run has been continued, watches a short while for the terminal
// and then reads fd, blocking, so that the system stops the run for reading from the
// background and the shell's fg continues it into the read. The byte that read gave, the first
// key typed after fg, if it gave one.
std::optional<std::uint8_t> AwaitForeground(int fd);
// What has happened to the terminal since the last call; the flags are cleared, so a second
// call gives kNone.
TerminalChange ConsumeChange();
// How many bytes were waiting when the program's modes were last set, translated by the modes
// the terminal had before (a carriage return turned into a line feed); nothing once asked.
std::optional<int> ConsumeTranslatedAhead();
// How often the terminal has been taken again since the start.
long Resumes();

} // namespace dockward
