#include "app/run.h"
#include "services/console/console.h"
#include "services/error.h"
#include "services/platform/posix_platform.h"

#include <cstdlib>
#include <span>

int main(int argc, char** argv) {
  using namespace dockward;
  // Before anything else can open a file.
  if (!OpenClosedStandardStreams()) {
    return errors::kPathFileAccess;
  }
  IgnoreWriteSignals();
  PosixFileSystem files;
  PosixClock clock;
  PosixStream standard;
  const bool input_is_console = StandardInputIsConsole();
  const bool output_is_console = StandardOutputIsConsole();
  const auto terminal =
      PosixTerminal::Open(input_is_console, output_is_console, TerminalRestoreSequence());
  const Platform platform{terminal.get(),
                          &standard,
                          input_is_console && terminal != nullptr,
                          output_is_console && terminal != nullptr,
                          &files,
                          &clock};
  // RunDockward catches the numbered errors and the break key, all that is thrown on purpose.
  // Anything else, such as running out of memory, is caught here, so that the way out still
  // passes the destructors that put the screen and the terminal's modes back.
  try {
    return RunDockward(platform, std::span<const char* const>(argv + 1, argv + argc));
  } catch (...) {
    return EXIT_FAILURE;
  }
}
