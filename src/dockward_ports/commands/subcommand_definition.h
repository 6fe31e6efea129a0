#pragma once

// What each subcommand of dockward-ports is, declared in its own file: its name, its operands,
// the options it takes, its help, what it does with the data file and what runs it; and the
// command line and the outputs it is run with. The registry (subcommand_registry.h) is the one
// list of them.

#include "dockward_ports/commands/data_file_access.h"
#include "dockward_ports/output/script_output.h"
#include "services/platform/platform.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dockward::ports {

// The subcommands, in the order the program's help lists them; the registry holds what each
// one is.
enum class Subcommand { kNone, kShow, kCheck, kSet, kApply, kDiff };

enum class Option { kHelp, kVersion, kDirectory, kJson, kDryRun, kVerbose, kReverse, kUndo };

// The options that a subcommand takes.
class OptionSet {
public:
  constexpr OptionSet(std::initializer_list<Option> options) {
    for (const Option option : options) {
      bits_ |= BitOf(option);
    }
  }
  constexpr bool Has(Option option) const { return (bits_ & BitOf(option)) != 0; }

private:
  static constexpr unsigned BitOf(Option option) { return 1U << static_cast<unsigned>(option); }

  unsigned bits_ = 0;
};

struct CommandLine {
  Subcommand subcommand = Subcommand::kNone;
  std::vector<std::string> operands;
  bool help = false;
  bool version = false;
  bool json = false;
  bool dry_run = false;
  bool verbose = false;
  bool reverse = false;
  // Where the undo file goes; empty for none.
  std::string undo_file;
  // The directories to run in, as each -C names one, each taken from the one before; none for
  // the current one.
  std::vector<std::string> directories;
};

// Where dockward-ports writes: its results, and its messages; and the streams that apply reads
// its input from.
struct Outputs {
  ScriptOutput* out = nullptr;
  ScriptOutput* err = nullptr;
  ScriptStreams* streams = nullptr;
};

// Stated by every definition, kNone too: with no default, a definition that leaves it out
// fails to compile.
struct DataFileNeed {
  constexpr DataFileNeed(DataFileUse stated) : use(stated) {}
  DataFileUse use;
};

// Checks the operands, then asks for the data file and does the work; gives the exit status. A
// failure is a numbered error.
using SubcommandRun = int(FileSystem& files, DataFileAccess& data_file, const CommandLine& line,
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

} // namespace dockward::ports
