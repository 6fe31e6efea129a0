#pragma once

// What each subcommand of dockward-ports is, declared in its own file: its name, its operands,
// the options it takes, its help and what runs it. The registry is the one list of them, and
// everything that names a subcommand (the command line, the help, the dispatch) reads it.

#include "dockward_ports/command_line.h"
#include "dockward_ports/opened_data_file.h"
#include "dockward_ports/run.h"
#include "services/platform/platform.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace dockward::ports {

// What a subcommand does with the data file. The runner opens it for one that reads or writes
// it, and first puts back what a run cut short left half written, as git's command table says
// which commands need a repository and its dispatcher sets one up: no subcommand can see the
// half of a run's changes by forgetting to. One that writes is also told when the file has more
// names than one.
enum class DataFileUse { kNone, kReads, kWrites };

// Stated by every definition, kNone too: with no default, a definition that leaves it out
// fails to compile.
struct DataFileNeed {
  constexpr DataFileNeed(DataFileUse stated) : use(stated) {}
  DataFileUse use;
};

// Checks the operands and does the work on data_file, which the runner has opened (null for a
// subcommand that doesn't use it); gives the exit status. A failure is a numbered error.
using SubcommandRun = int(FileSystem& files, OpenedDataFile* data_file, const CommandLine& line,
                          const Outputs& outputs);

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
  DataFileNeed data_file;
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
