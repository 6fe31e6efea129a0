#include "services/platform/native_platform.h"
#include "services/platform/windows/windows_platform.h"

namespace dockward {

struct NativePlatform::Parts {
  WindowsFileSystem files;
  WindowsClock clock;
  WindowsStream standard;
  std::unique_ptr<WindowsConsole> console;
};

// Nothing to do first: a standard handle that the parent left closed is no handle, and no
// file the program opens can take its place.
bool NativePlatform::PrepareProcess() {
  return true;
}

NativePlatform::NativePlatform(std::string_view restore) : parts_(std::make_unique<Parts>()) {
  const bool input_is_console = StandardInputIsConsole();
  const bool output_is_console = StandardOutputIsConsole();
  parts_->console = WindowsConsole::Open(input_is_console, output_is_console, restore);
  const bool has_console = parts_->console != nullptr;
  seam_ = Platform{parts_->console.get(),
                   &parts_->standard,
                   input_is_console && has_console,
                   output_is_console && has_console,
                   &parts_->files,
                   &parts_->clock};
}

NativePlatform::~NativePlatform() = default;

std::unique_ptr<FileSystem> MakeNativeFileSystem() {
  return std::make_unique<WindowsFileSystem>();
}

std::unique_ptr<ScriptStreams> MakeNativeScriptStreams() {
  return std::make_unique<WindowsScriptStreams>();
}

} // namespace dockward
