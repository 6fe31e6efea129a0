/*
 * Builds the texts for --help and --version. The program's help is put together at each call from
 * two fixed parts with one line per registered subcommand between them, so a new definition shows
 * up without a change here. A subcommand's own help comes whole from its definition, and kNone
 * selects the program's.
 */
#include "dockward_ports/command_line/help_text.h"

#include "dockward_ports/command_line/subcommand_registry.h"

namespace dockward::ports {

namespace {

constexpr std::string_view kProgramUsage =
    R"(Usage: dockward-ports [-C DIR] SUBCOMMAND [OPTION]... [ARGUMENT]...
Show, check and change the port records of cxdata.dat in the current directory,
with the rules of dockward's own edits.

Subcommands:
)";

// The line break right after the opening parenthesis is part of the text: it leaves a blank line
// below the list of subcommands.
constexpr std::string_view kProgramDetails = R"(
PORTS is all, a port N, a range N-M, or a comma-separated list of these
(1-3,17,200-210); ports are 1 to 400.

Options:
  -C DIR           run in DIR as if started there, before the subcommand
      --help       show this help, or a subcommand's, and exit
      --version    show the version and exit

Exit status: 0 done, 1 check or diff found something, 64 wrong command line,
65 input refused or malformed (nothing written), 66 an input file or DIR
unreadable, 70 internal error, 73 the undo file not created, 74 standard output
unwritable; a failure of the data file gives dockward's error number (53 not
found, 75 access refused, ...). set and apply write all their fields or none,
through the journal cxdata.dat-journal; after a crash, any command puts back
what a cut-short run began.

'dockward-ports SUBCOMMAND --help' describes one subcommand.
)";

// The subcommand's name and synopsis, then what it does from this column on.
constexpr std::size_t kSummaryColumn = 29;

std::string ProgramHelp() {
  std::string help(kProgramUsage);
  for (const SubcommandDefinition* definition : AllSubcommands()) {
    std::string usage =
        "  " + std::string(definition->name) + " " + std::string(definition->synopsis);
    // Pads to the summary column, but with at least one space. "  apply [FILE]" has 14 characters
    // and grows to 29; a usage of 35 would grow to 36, and its summary would start further right.
    usage.resize(std::max(usage.size() + 1, kSummaryColumn), ' ');
    help += usage + std::string(definition->summary) + "\n";
  }
  return help += kProgramDetails;
}

} // namespace

std::string HelpText(Subcommand subcommand) {
  const SubcommandDefinition* definition = DefinitionOf(subcommand);
  if (definition == nullptr) {
    return ProgramHelp();
  }
  // Both parts are joined as they are, so the first must end with its own line breaks.
  return std::string(definition->help[0]) + std::string(definition->help[1]);
}

std::string_view VersionText() {
  return "dockward-ports " DOCKWARD_VERSION "\n"
         "Copyright (C) The DOCKWARD developers.\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n";
}

} // namespace dockward::ports
