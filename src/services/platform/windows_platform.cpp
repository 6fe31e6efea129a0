/*
 * Opens the Windows console and fills the platform seam with pointers to members of this object,
 * so the seam must not outlive it.
 */
#include "services/platform/windows_platform.h"

namespace dockward {

WindowsPlatform::WindowsPlatform(std::string_view restore) {
  const bool input_is_console = StandardInputIsConsole();
  const bool output_is_console = StandardOutputIsConsole();
  console_ = WindowsConsole::Open(input_is_console, output_is_console, restore);
  // A side counts as a console only if the console also opened.
  seam_ = Platform{console_.get(),
                   &standard_,
                   input_is_console && console_ != nullptr,
                   output_is_console && console_ != nullptr,
                   &files_,
                   &clock_};
}

} // namespace dockward
