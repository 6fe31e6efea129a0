/*
 * Parses the command line in one pass, with the option spellings in a table here and the
 * subcommands' names, operand limits and option sets taken from the registry. The definition found
 * for the subcommand decides which later options are accepted, while those before it are held
 * against the program's own set. Options with a value use up two words, so TakeOption tells the
 * loop whether to skip one. The operand count is checked only after the loop, as options may stand
 * between operands.
 */
#include "dockward_ports/command_line/command_line.h"

#include "dockward_ports/command_line/subcommand_registry.h"
#include "dockward_ports/output/exit_status.h"
#include "services/error.h"

#include <array>
#include <string_view>

namespace dockward::ports {

namespace {

// An option sets a flag, or takes the word after it as its value, named in the messages: a
// value given once, or one of a list, as often as it is given.
struct OptionSpelling {
  std::string_view spelling;
  Option option;
  bool CommandLine::*flag;
  std::string CommandLine::*value;
  std::vector<std::string> CommandLine::*values;
  std::string_view value_name;
};

// Each row sets exactly one of the three member pointers, and TakeOption relies on it: with flag
// and values both null it writes through value unchecked. Rows that share an Option, such as -v
// and --verbose, are accepted by the same subcommands.
constexpr std::array<OptionSpelling, 10> kOptionSpellings = {{
    {"--help", Option::kHelp, &CommandLine::help, nullptr, nullptr, {}},
    {"--version", Option::kVersion, &CommandLine::version, nullptr, nullptr, {}},
    {"-C", Option::kDirectory, nullptr, nullptr, &CommandLine::directories, "DIR"},
    {"--json", Option::kJson, &CommandLine::json, nullptr, nullptr, {}},
    {"--dry-run", Option::kDryRun, &CommandLine::dry_run, nullptr, nullptr, {}},
    {"-v", Option::kVerbose, &CommandLine::verbose, nullptr, nullptr, {}},
    {"--verbose", Option::kVerbose, &CommandLine::verbose, nullptr, nullptr, {}},
    {"--reverse", Option::kReverse, &CommandLine::reverse, nullptr, nullptr, {}},
    {"--undo", Option::kUndo, nullptr, &CommandLine::undo_file, nullptr, "FILE"},
    {"-h", Option::kHelp, &CommandLine::help, nullptr, nullptr, {}},
}};

// What the program takes before its subcommand, and what every subcommand takes after it.
constexpr OptionSet kProgramOptions = {Option::kHelp, Option::kVersion, Option::kDirectory};
constexpr OptionSet kEverySubcommandsOptions = {Option::kHelp, Option::kVersion};

[[noreturn]] void RaiseUsage(std::string detail) {
  RaiseError(kUsageError, std::move(detail));
}

// The program's set applies only until a subcommand is known. The set of apply lacks kDirectory,
// so "apply -C d" ends as an unknown option, though "-C d apply" is taken.
bool TakesOption(const SubcommandDefinition* definition, Option option) {
  if (definition == nullptr) {
    return kProgramOptions.Has(option);
  }
  return kEverySubcommandsOptions.Has(option) || definition->options.Has(option);
}

// The option that word spells; next is the word after it, which an option with a value takes.
// Gives whether it took next.
bool TakeOption(CommandLine& line, std::string_view word, const char* next) {
  const SubcommandDefinition* definition = DefinitionOf(line.subcommand);
  const std::string where =
      definition == nullptr ? std::string() : std::string(definition->name) + ": ";
  for (const OptionSpelling& spelling : kOptionSpellings) {
    if (spelling.spelling != word || !TakesOption(definition, spelling.option)) {
      continue;
    }
    if (spelling.flag != nullptr) {
      line.*spelling.flag = true;
      return false;
    }
    // An empty value is refused like a missing one: an empty undo_file stands for no undo file,
    // and the check for an option given twice below tells by emptiness too.
    if (next == nullptr || *next == '\0') {
      RaiseUsage(where + "option '" + std::string(word) + "' needs a " +
                 std::string(spelling.value_name));
    }
    if (spelling.values != nullptr) {
      (line.*spelling.values).emplace_back(next);
      return true;
    }
    if (!(line.*spelling.value).empty()) {
      RaiseUsage(where + "option '" + std::string(word) + "' given twice");
    }
    line.*spelling.value = next;
    return true;
  }
  RaiseUsage(where + "unknown option '" + std::string(word) + "'");
}

// A lone "-" is an ordinary word, so that "apply -" can name standard input.
bool IsOption(std::string_view word) {
  return word.size() > 1 && word.front() == '-';
}

// Needs a subcommand already set, since DefinitionOf gives null for kNone. For apply, which takes
// at most 1 operand, "apply a b" reports operands[1], the b.
void CheckOperandCount(const CommandLine& line) {
  const SubcommandDefinition& definition = *DefinitionOf(line.subcommand);
  const std::string name(definition.name);
  const std::size_t given = line.operands.size();
  if (given < definition.needed_operands.size()) {
    RaiseUsage(name + ": " + std::string(definition.needed_operands[given]));
  }
  if (given > definition.most_operands) {
    RaiseUsage(name + ": unexpected argument '" + line.operands[definition.most_operands] + "'");
  }
}

} // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view word(arguments[i]);
    if (!options_ended && word == "--" && line.subcommand != Subcommand::kNone) {
      options_ended = true;
    } else if (!options_ended && IsOption(word)) {
      const char* next = i + 1 < arguments.size() ? arguments[i + 1] : nullptr;
      // Steps over the word taken as a value, so it is read neither as an option nor as an
      // operand: "--undo --dry-run" names a file called --dry-run.
      i += TakeOption(line, word, next) ? 1U : 0U;
    } else if (line.subcommand == Subcommand::kNone) {
      const SubcommandDefinition* definition = SubcommandNamed(word);
      if (definition == nullptr) {
        RaiseUsage("unknown subcommand '" + std::string(word) + "'");
      }
      line.subcommand = definition->subcommand;
    } else {
      line.operands.emplace_back(word);
    }
  }
  // Help and version skip the checks below, so they work without a subcommand or its operands; an
  // unknown option or subcommand has raised by now all the same.
  if (line.help || line.version) {
    return line;
  }
  if (line.subcommand == Subcommand::kNone) {
    RaiseUsage("no subcommand given");
  }
  CheckOperandCount(line);
  return line;
}

// The order is that of the table, not of the set: for help and version it gives --help, --version,
// then -h.
std::vector<std::string_view> SpellingsOf(OptionSet set) {
  std::vector<std::string_view> spellings;
  for (const OptionSpelling& spelling : kOptionSpellings) {
    if (set.Has(spelling.option)) {
      spellings.push_back(spelling.spelling);
    }
  }
  return spellings;
}

} // namespace dockward::ports
