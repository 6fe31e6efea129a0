/*
 * Sets up the consoles and the keyboard, opens the data file, runs the edit loop and turns a
 * numbered error or the break key into an orderly end. Those ways out meet in EndRun; any other
 * exception passes through to the caller.
 */
#include "app/run.h"

#include "app/command_line.h"
#include "app/error_trap.h"
#include "editor/edit_loop.h"
#include "editor/session.h"
#include "services/console/console.h"
#include "services/error.h"
#include "services/input/keyboard.h"
#include "services/input/line_input.h"

#include <optional>

namespace dockward {

namespace {

// The single end of every run.
int EndRun(DataFile& file, Console& output, std::optional<Console>& screen, int status) {
  SetCurrentError(0);
  CloseAllFiles(file);
  output.Finish();
  if (screen) {
    screen->Finish();
  }
  return status;
}

} // namespace

int RunDockward(const Platform& platform, std::span<const char* const> arguments) {
  // With standard output redirected, the echo of typed lines still shows on the terminal.
  std::optional<Console> output;
  std::optional<Console> screen;
  if (platform.output_is_console) {
    // Needs a terminal whenever output_is_console is set; the pointer is not tested here.
    output.emplace(*platform.terminal);
  } else {
    output.emplace(*platform.standard);
    if (platform.terminal != nullptr) {
      screen.emplace(*platform.terminal);
    }
  }
  Console* echo = platform.output_is_console ? &*output : (screen ? &*screen : nullptr);

  Keyboard keyboard = platform.input_is_console ? Keyboard(*platform.terminal)
                                                : Keyboard(*platform.standard, platform.terminal);
  LineInput input{&*output, echo, &keyboard};
  DataFile file;
  TrapContext trap{&*output, &file, &platform, &keyboard};

  int status = 0;
  try {
    // The trap already points at file, so a failure before or after this assignment finds the
    // current one. The file is opened before the port is parsed, so its error comes first.
    file = OpenDataFile(*platform.files);
    const std::int16_t port = PortFromCommandLine(CommandLineText(arguments));
    Session session{&file, &*output, &input, port, false};
    RunEditLoop(session);
  } catch (const RunError& error) {
    SetCurrentError(error.Number());
    status = ErrorTrap(trap);
  } catch (const BreakKeyPressed&) {
    // The file is closed before the wait for a key; EndRun then calls CloseAllFiles a second time.
    CloseAllFiles(file);
    WaitForKeyToReturn(trap);
  }
  return EndRun(file, *output, screen, status);
}

} // namespace dockward
