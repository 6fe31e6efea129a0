/*
 * Sets up the process's standard streams and signals, and bundles terminal, streams, files and
 * clock into one Platform that borrows pointers to this object's members.
 */
#include "services/platform/posix_platform.h"

namespace dockward {

bool PosixPlatform::PrepareProcess() {
  if (!OpenClosedStandardStreams()) {
    return false;
  }
  IgnoreWriteSignals();
  return true;
}

PosixPlatform::PosixPlatform(std::string_view restore) {
  const bool input_is_console = StandardInputIsConsole();
  const bool output_is_console = StandardOutputIsConsole();
  terminal_ = PosixTerminal::Open(input_is_console, output_is_console, restore);
  // Without a terminal both console flags are false, even on a console.
  seam_ = Platform{terminal_.get(),
                   &standard_,
                   input_is_console && terminal_ != nullptr,
                   output_is_console && terminal_ != nullptr,
                   &files_,
                   &clock_};
}

} // namespace dockward
