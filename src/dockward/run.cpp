#include "dockward/run.h"

#include "dockward/command_line.h"
#include "dockward/error_trap.h"
#include "editor/edit_loop.h"
#include "editor/session.h"
#include "services/console/console.h"
#include "services/error.h"
#include "services/input/keyboard.h"
#include "services/input/line_reader.h"

#include <optional>

namespace dockward {

namespace {

// What a shell reports for a program that a closed pipe ended: 128 + SIGPIPE, whose number is
// 13 on every machine this runs on. Windows has no such signal; the same status tells a script
// the same there.
constexpr int kReaderGoneStatus = 128 + 13;

// The single end of every run. A reader of standard output that went away can still show at
// its last flush.
int EndRun(DataFile& file, Console& output, std::optional<Console>& screen, int status) {
  SetCurrentError(0);
  CloseDataFile(file);
  output.Finish();
  if (screen) {
    // The terminal shows only what was typed, and a run that ends in the middle of an answer
    // (a break, a reader gone) would leave the shell's prompt behind it.
    if (screen->Cursor().column > 1) {
      screen->EndLine();
    }
    screen->Finish();
  }
  return status;
}

// From start-up to the end of the edit loop, through the error trap or a break; gives the
// exit status.
int EditUntilEnd(Session& session, TrapContext& trap, std::span<const char* const> arguments) {
  DataFile& file = *session.file;
  try {
    file = OpenDataFile(*trap.platform->files);
    session.port = PortFromCommandLine(CommandLineText(arguments));
    RunEditLoop(session);
  } catch (const RunError& error) {
    SetCurrentError(error.Number());
    return ErrorTrap(trap);
  } catch (const BreakKeyPressed&) {
    CloseDataFile(file);
    WaitForKeyToReturn(trap);
  }
  return 0;
}

} // namespace

int RunDockward(const Platform& platform, std::span<const char* const> arguments) {
  // With standard output redirected, the echo of typed lines still shows on the terminal.
  std::optional<Console> output;
  std::optional<Console> screen;
  if (platform.output_is_console) {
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
  LineReader input{&*output, echo, &keyboard};
  DataFile file;
  TrapContext trap{&*output, &file, &platform, &keyboard};

  Session session{&file, &*output, &input, 0, false};
  try {
    return EndRun(file, *output, screen, EditUntilEnd(session, trap, arguments));
  } catch (const OutputReaderGone&) {
    return EndRun(file, *output, screen, kReaderGoneStatus);
  }
}

} // namespace dockward
