#pragma once

// The one place every numbered error ends: it prints the error's message and gives the
// run's exit status.

#include "services/console/console.h"
#include "services/file/data_file.h"
#include "services/input/keyboard.h"
#include "services/platform/platform.h"

namespace dockward {

struct TrapContext {
  Console* output = nullptr;
  DataFile* file = nullptr;
  const Platform* platform = nullptr;
  Keyboard* keyboard = nullptr;
};

// Handles CurrentError(); the exit status is the number handled, or the number of a failure
// of the trap's own steps, which gives the FatalErrorReport instead.
int ErrorTrap(TrapContext& context);

// A line end, "Hit any key to return to system", a pause, and one key press awaited without
// echo; only when standard input and output are both the console.
void WaitForKeyToReturn(TrapContext& context);

} // namespace dockward
