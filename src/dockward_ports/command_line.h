#pragma once

// dockward-ports' command line: a subcommand and its operands and options, in any order.

#include <initializer_list>
#include <span>
#include <string>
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

// Options may stand before or after the operands of a subcommand, and "--" ends them;
// --help and --version stand on their own, and -C DIR stands before the subcommand, as often as
// wanted. An option with a value takes the next word, whatever it is. Raises 64 with what was
// wrong.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

} // namespace dockward::ports
