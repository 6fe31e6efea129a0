#pragma once

// dockward-ports' command line: a subcommand and its operands and options, in any order.

#include <span>
#include <string>
#include <vector>

namespace dockward::ports {

enum class Subcommand { kNone, kShow, kCheck, kSet, kApply };

struct CommandLine {
  Subcommand subcommand = Subcommand::kNone;
  std::vector<std::string> operands;
  bool help = false;
  bool version = false;
  bool json = false;
  bool dry_run = false;
  bool verbose = false;
};

// Options may stand before or after the operands of a subcommand, and "--" ends them;
// --help and --version stand on their own. Raises 64 with what was wrong.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

} // namespace dockward::ports
