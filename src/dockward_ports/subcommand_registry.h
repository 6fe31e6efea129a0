#pragma once

// What each subcommand of dockward-ports is, declared in its own file: its name, its operands,
// the options it takes, its help and what runs it. The registry is the one list of them, and
// everything that names a subcommand (the command line, the help, the dispatch) reads it.

#include "dockward_ports/command_line.h"
#include "dockward_ports/run.h"
#include "services/platform/platform.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace dockward::ports {

// Checks the operands, then opens the data file and does the work; gives the exit status. A
// failure is a numbered error.
using SubcommandRun = int(FileSystem& files, const CommandLine& line, const Outputs& outputs);

inline constexpr std::size_t kAnyNumber = static_cast<std::size_t>(-1);

struct SubcommandDefinition {
  Subcommand subcommand;
  std::string_view name;
  // How the program's help lists it: what follows the name, and what it does.
  std::string_view synopsis;
  std::string_view summary;
  // What is said when each of the operands it needs is missing, in their order; it takes at
  // most most_operands.
  std::span<const std::string_view> needed_operands;
  std::size_t most_operands;
  // Beyond --help and --version, which every subcommand takes.
  OptionSet options;
  // Its help: its own text, then the text it shares with other subcommands, if any.
  std::array<std::string_view, 2> help;
  // A reference, so that no definition can leave it out.
  SubcommandRun& run;
};

extern const SubcommandDefinition kShowSubcommand;
extern const SubcommandDefinition kCheckSubcommand;
extern const SubcommandDefinition kSetSubcommand;
extern const SubcommandDefinition kApplySubcommand;
extern const SubcommandDefinition kDiffSubcommand;

// The definition of a subcommand; nothing for kNone.
const SubcommandDefinition* DefinitionOf(Subcommand subcommand);
// The subcommand of that name; nothing for any other word.
const SubcommandDefinition* SubcommandNamed(std::string_view name);
// Every subcommand, in the order of the enum.
std::span<const SubcommandDefinition* const> AllSubcommands();

} // namespace dockward::ports
