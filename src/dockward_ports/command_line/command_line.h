#pragma once

// dockward-ports' command line: a subcommand and its operands and options, in any order.

#include "dockward_ports/commands/subcommand_definition.h"

#include <span>
#include <string_view>
#include <vector>

namespace dockward::ports {

// Every spelling of the options in set, in the order the help lists them, such as --dry-run,
// -v and --verbose; for the bash completion, which the build makes from them.
std::vector<std::string_view> SpellingsOf(OptionSet set);

// Options may stand before or after the operands of a subcommand, and "--" ends them;
// --help and --version stand on their own, and -C DIR stands before the subcommand, as often as
// wanted. An option with a value takes the next word, whatever it is. Raises 64 with what was
// wrong.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

} // namespace dockward::ports
