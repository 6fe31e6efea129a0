#pragma once

#include "dockward_ports/command_line.h"

#include <string_view>

namespace dockward::ports {

// What --help prints: the program's usage, or one subcommand's.
std::string_view HelpText(Subcommand subcommand);
// What --version prints.
std::string_view VersionText();

} // namespace dockward::ports
