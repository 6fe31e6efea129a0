/*
 * Builds the POSIX parts and joins them into one Platform, after PrepareProcess has readied the
 * standard streams and signals.
 */
#include "services/platform/native_platform.h"
#include "services/platform/posix/posix_platform.h"

namespace dockward {

struct NativePlatform::Parts {
  PosixFileSystem files;
  PosixClock clock;
  PosixStream standard;
  // Stays null when no terminal can be had.
  std::unique_ptr<PosixTerminal> terminal;
};

bool NativePlatform::PrepareProcess() {
  if (!OpenClosedStandardStreams()) {
    return false;
  }
  IgnoreWriteSignals();
  return true;
}

NativePlatform::NativePlatform(std::string_view restore) : parts_(std::make_unique<Parts>()) {
  const bool input_is_console = StandardInputIsConsole();
  const bool output_is_console = StandardOutputIsConsole();
  parts_->terminal = PosixTerminal::Open(input_is_console, output_is_console, restore);
  const bool has_terminal = parts_->terminal != nullptr;
  // These pointers lead into parts_, so they hold only as long as it does. Without a terminal both
  // console flags are false, even where a standard stream is a console.
  seam_ = Platform{parts_->terminal.get(),
                   &parts_->standard,
                   input_is_console && has_terminal,
                   output_is_console && has_terminal,
                   &parts_->files,
                   &parts_->clock};
}

// Defined here because destroying Parts needs its complete type.
NativePlatform::~NativePlatform() = default;

std::unique_ptr<FileSystem> MakeNativeFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

std::unique_ptr<ScriptStreams> MakeNativeScriptStreams() {
  return std::make_unique<PosixScriptStreams>();
}

} // namespace dockward
