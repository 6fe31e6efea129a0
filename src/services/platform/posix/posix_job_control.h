#pragma once

// The terminal held through signals and job control: the modes and screen set-up that a
// signal's handler puts back for the shell and takes again when the run continues. The
// terminal's reads and writes ask here whether the run has been taken again.

#include <string_view>

namespace dockward {

// Puts the terminal whose modes are at fd into the program's modes and sets the handlers that
// put them back. The restore sequence goes to screen when a signal ends or stops the run.
// False when the terminal's modes can't be had or set.
bool HoldTerminal(int fd, int screen, bool keys_from_terminal, std::string_view restore);
// Puts the shell's modes back for good.
void ReleaseTerminal();
// What is sent to the screen when the terminal is taken again.
void SetResumeSequence(std::string_view bytes);

// Readable once the terminal has been taken again, so that a wait for a key ends.
int WakeDescriptor();
bool TakenAgain();
void DrainWakePipe();
// Whether the terminal has been taken again since the last call.
bool TakeResumed();

} // namespace dockward
