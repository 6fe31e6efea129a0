#pragma once

#include "dockward_ports/commands/subcommand_definition.h"

#include <string>
#include <string_view>

namespace dockward::ports {

// What --help prints: the program's usage, with a line for each subcommand, or one
// subcommand's own.
std::string HelpText(Subcommand subcommand);
// What --version prints.
std::string_view VersionText();

} // namespace dockward::ports
