/*
 * Reads the words of a command line from left to right into a CommandLine, driven by two constant
 * tables: one gives each subcommand's operand limits, the other each option's flag and takers. The
 * first word that is no option names the subcommand, and options after it are judged against it,
 * so their place matters. Operands are counted last, once the whole line is read, and a wrong line
 * leaves through RaiseUsage.
 */
#include "dockward_ports/command_line.h"

#include "dockward_ports/exit_status.h"
#include "services/error.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace dockward::ports {

namespace {

struct SubcommandName {
  std::string_view name;
  Subcommand subcommand;
  // The operands it takes, and what is said when each of the first ones is missing.
  std::size_t least;
  std::size_t most;
  std::array<std::string_view, 2> missing;
};

// The largest std::size_t, so no operand count exceeds it and CheckOperandCount never indexes the
// operands with it.
constexpr std::size_t kAny = static_cast<std::size_t>(-1);

constexpr std::array<SubcommandName, 4> kSubcommands = {{
    {"show", Subcommand::kShow, 1, 1, {"no PORTS given", ""}},
    {"check", Subcommand::kCheck, 0, 1, {}},
    {"set", Subcommand::kSet, 2, kAny, {"no PORT given", "no FIELD=VALUE given"}},
    {"apply", Subcommand::kApply, 0, 1, {}},
}};

struct Option {
  std::string_view spelling;
  bool CommandLine::*flag;
  // The subcommands that take it; none for the options of the program itself.
  std::array<Subcommand, 2> taken_by;
};

// An empty taken_by holds kNone twice, which TakesOption reads as taken everywhere. --json names
// kShow twice because a second slot left at kNone would equal the subcommand of a line that has
// none yet, and --json would then pass before it.
constexpr std::array<Option, 7> kOptions = {{
    {"--help", &CommandLine::help, {}},
    {"--version", &CommandLine::version, {}},
    {"--json", &CommandLine::json, {Subcommand::kShow, Subcommand::kShow}},
    {"--dry-run", &CommandLine::dry_run, {Subcommand::kSet, Subcommand::kApply}},
    {"-v", &CommandLine::verbose, {Subcommand::kSet, Subcommand::kApply}},
    {"--verbose", &CommandLine::verbose, {Subcommand::kSet, Subcommand::kApply}},
    {"-h", &CommandLine::help, {}},
}};

[[noreturn]] void RaiseUsage(std::string detail) {
  RaiseError(kUsageError, std::move(detail));
}

const SubcommandName* FindSubcommand(std::string_view name) {
  for (const SubcommandName& entry : kSubcommands) {
    if (entry.name == name) {
      return &entry;
    }
  }
  return nullptr;
}

// kNone has no entry and would get that of show, so callers must rule it out first.
const SubcommandName& EntryOf(Subcommand subcommand) {
  for (const SubcommandName& entry : kSubcommands) {
    if (entry.subcommand == subcommand) {
      return entry;
    }
  }
  return kSubcommands[0];
}

bool TakesOption(const Option& option, Subcommand subcommand) {
  const bool for_all = option.taken_by[0] == Subcommand::kNone;
  return for_all || option.taken_by[0] == subcommand || option.taken_by[1] == subcommand;
}

void TakeOption(CommandLine& line, std::string_view word) {
  for (const Option& option : kOptions) {
    if (option.spelling == word && TakesOption(option, line.subcommand)) {
      line.*option.flag = true;
      return;
    }
  }
  const std::string where = line.subcommand == Subcommand::kNone
                                ? std::string()
                                : std::string(EntryOf(line.subcommand).name) + ": ";
  RaiseUsage(where + "unknown option '" + std::string(word) + "'");
}

bool IsOption(std::string_view word) {
  return word.size() > 1 && word.front() == '-';
}

// The number of operands given is also the index of the first missing one: "set 5" gives 1 of at
// least 2, so missing[1] is reported. In "show 1 2" the limit 1 is the index of the first word too
// many, the 2.
void CheckOperandCount(const CommandLine& line) {
  const SubcommandName& entry = EntryOf(line.subcommand);
  const std::string name(entry.name);
  if (line.operands.size() < entry.least) {
    RaiseUsage(name + ": " + std::string(entry.missing[line.operands.size()]));
  }
  if (line.operands.size() > entry.most) {
    RaiseUsage(name + ": unexpected argument '" + line.operands[entry.most] + "'");
  }
}

} // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  bool options_ended = false;
  for (const char* argument : arguments) {
    const std::string_view word(argument);
    // Only the first "--" after the subcommand is dropped; a second one becomes an operand. Before
    // the subcommand it counts as an unknown option.
    if (!options_ended && word == "--" && line.subcommand != Subcommand::kNone) {
      options_ended = true;
    } else if (!options_ended && IsOption(word)) {
      TakeOption(line, word);
    } else if (line.subcommand == Subcommand::kNone) {
      const SubcommandName* entry = FindSubcommand(word);
      if (entry == nullptr) {
        RaiseUsage("unknown subcommand '" + std::string(word) + "'");
      }
      line.subcommand = entry->subcommand;
    } else {
      line.operands.emplace_back(word);
    }
  }
  if (line.help || line.version) {
    return line;
  }
  if (line.subcommand == Subcommand::kNone) {
    RaiseUsage("no subcommand given");
  }
  CheckOperandCount(line);
  return line;
}

} // namespace dockward::ports
