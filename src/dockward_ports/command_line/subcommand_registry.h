#pragma once

// The one list of dockward-ports' subcommands, each defined in its own file
// (subcommand_definition.h): everything that names a subcommand (the command line, the help,
// the dispatch) reads it.

#include "dockward_ports/commands/subcommand_definition.h"

#include <span>
#include <string_view>

namespace dockward::ports {

// The definition of a subcommand; nothing for kNone.
const SubcommandDefinition* DefinitionOf(Subcommand subcommand);
// The subcommand of that name; nothing for any other word.
const SubcommandDefinition* SubcommandNamed(std::string_view name);
// Every subcommand, in the order of the enum.
std::span<const SubcommandDefinition* const> AllSubcommands();

} // namespace dockward::ports
