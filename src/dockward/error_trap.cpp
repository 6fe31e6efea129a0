/*
 * Reports the error that ended a run and gives back its number. ErrorTrap picks a message by the
 * current error and prints it; if that printing itself raises a RunError, FatalErrorReport prints
 * a plainer report naming the step that failed, closes the data file and waits for a key. The
 * TrapContext passed in supplies the console, keyboard, platform and data file for these steps.
 */
#include "dockward/error_trap.h"

#include "dockward/clock_text.h"
#include "editor/colours.h"
#include "services/error.h"

#include <cstdint>
#include <string>

namespace dockward {

namespace {

// How long the request stands before keys count, in milliseconds.
constexpr int kReturnPauseMs = 500;
constexpr std::string_view kReturnRequest = "Hit any key to return to system";

constexpr std::string_view kProgramName = "DOCKWARD";

// Which step of the trap was running, for the place the FatalErrorReport names.
enum class TrapStep : int { kMissingFile = 2, kUsage = 3, kErrorLevel = 4 };

void ShowMissingDataFile(Console& console) {
  console.SetForeground(kColours.message);
  console.PrintText("The CXDATA.DAT file was not found in the current directory. This file is",
                    true);
  console.PrintText("abosolutely ESSENTIAL to the operation of this program; you must run this ",
                    true);
  console.PrintText("from your Corvanox directory.", true);
}

void ShowUsage(Console& console) {
  console.SetForeground(kColours.message);
  console.PrintText("Invalid Syntax", true);
  console.PrintText("  The proper commandline for running this program is:", true);
  console.SetForeground(kColours.message_highlight);
  console.PrintText("DOCKWARD portnum", true);
  console.SetForeground(kColours.message);
  console.PrintText("  Where ", false);
  console.SetForeground(kColours.message_highlight);
  console.PrintText("portnum", false);
  console.SetForeground(kColours.message);
  console.PrintText(" is a number from 1 to 400, indicating", true);
  console.PrintText("the port record you wish to edit.", true);
}

void ShowErrorLevel(Console& console, Clock& clock) {
  console.SetForeground(kColours.message);
  console.PrintText("Errorlevel", false);
  // Read from the current error again, so ErrorTrap may reset it only after this message.
  console.PrintInteger(static_cast<std::int16_t>(CurrentError()), false);
  console.PrintText("occurred at ", false);
  const std::string time = CurrentTimeText(clock);
  console.PrintText(time, false);
  console.PrintText(" on ", false);
  console.PrintText(CurrentDateText(clock), false);
  console.PrintText(".", true);
}

std::string HexDigits(int value) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string digits(4, '0');
  // Fills from the right, four bits at a time, so 3 becomes "0003" and bits above the lowest
  // sixteen are dropped.
  for (int i = 3; i >= 0; --i, value >>= 4) {
    digits[static_cast<std::size_t>(i)] = kHex[static_cast<std::size_t>(value & 0xF)];
  }
  return digits;
}

// What is left when the trap itself fails: the message text and the place, on standard
// output, then the end of the run.
int FatalErrorReport(TrapContext& context, int number, TrapStep step) {
  Console& console = *context.output;
  // The failed step may have stopped in the middle of a line.
  console.EndLine();
  console.PrintText(ErrorMessages(number), false);
  console.PrintText(" in ", false);
  console.PrintText("module ", false);
  console.PrintText(kProgramName, false);
  console.PrintText(" at address ", false);
  // The second half is the step's number: a failure while showing the usage prints 0001:0003.
  console.PrintText(HexDigits(1) + ":" + HexDigits(static_cast<int>(step)), true);
  CloseDataFile(*context.file);
  WaitForKeyToReturn(context);
  // The number of the failure inside the trap, which replaces the error the trap was called for.
  return number;
}

} // namespace

int ErrorTrap(TrapContext& context) {
  // Kept in a local because the current error is set to 0 before the return.
  const int error = CurrentError();
  TrapStep step = TrapStep::kErrorLevel;
  try {
    if (error == errors::kFileNotFound) {
      // Set before the printing starts, so that the handler below knows which message broke off.
      step = TrapStep::kMissingFile;
      ShowMissingDataFile(*context.output);
    } else if (error == errors::kInvalidSyntax) {
      step = TrapStep::kUsage;
      ShowUsage(*context.output);
    } else {
      ShowErrorLevel(*context.output, *context.platform->clock);
    }
  } catch (const RunError& failure) {
    return FatalErrorReport(context, failure.Number(), step);
  }
  SetCurrentError(0);
  return error;
}

void WaitForKeyToReturn(TrapContext& context) {
  const Platform& platform = *context.platform;
  // With input or output redirected there may be nobody to press a key, so the run ends without
  // the request.
  if (!platform.input_is_console || !platform.output_is_console) {
    return;
  }
  Console& console = *context.output;
  console.EndLine();
  console.PrintText(kReturnRequest, false);
  console.ShowCursor(false);
  // Flushed before the pause, so the request can be seen while it lasts.
  console.Flush();
  platform.clock->Sleep(kReturnPauseMs);
  // Comes after the pause, so that keys typed before or during it don't answer the request.
  context.keyboard->DiscardTypeAhead();
  // A stop or a new size meanwhile ends no run: the request is shown again where the console
  // goes on, if the shell wrote below it, and the key still awaited.
  for (TerminalChange change = context.keyboard->WaitForKeyPress(); change != TerminalChange::kNone;
       change = context.keyboard->WaitForKeyPress()) {
    // The request is printed again only when Resume returns true; the cursor is shown and the
    // output flushed after either result.
    if (console.Resume(change)) {
      console.PrintText(kReturnRequest, false);
    }
    console.ShowCursor(false);
    console.Flush();
  }
  console.HideCursor();
  console.EndLine();
}

} // namespace dockward
