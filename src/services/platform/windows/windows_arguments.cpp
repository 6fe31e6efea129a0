/*
 * Gives the program's arguments as UTF-8, split from the process's wide command line; the narrow
 * argv goes unused, as it can lose characters.
 */
#include "services/platform/native_platform.h"
#include "services/platform/windows/windows_command_line.h"
#include "services/platform/windows/windows_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace dockward {

std::vector<std::string> Utf8Arguments(int, char**) {
  std::vector<std::string> arguments;
  for (const std::wstring& argument : SplitCommandLine(GetCommandLineW())) {
    arguments.push_back(Utf8Text(argument));
  }
  return arguments;
}

} // namespace dockward
