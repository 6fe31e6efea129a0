#include "dockward_ports/command_line.h"

#include "dockward_ports/exit_status.h"
#include "dockward_ports/subcommand_registry.h"
#include "services/error.h"

#include <array>
#include <string_view>

namespace dockward::ports {

namespace {

struct OptionSpelling {
  std::string_view spelling;
  Option option;
  bool CommandLine::*flag;
};

constexpr std::array<OptionSpelling, 7> kOptionSpellings = {{
    {"--help", Option::kHelp, &CommandLine::help},
    {"--version", Option::kVersion, &CommandLine::version},
    {"--json", Option::kJson, &CommandLine::json},
    {"--dry-run", Option::kDryRun, &CommandLine::dry_run},
    {"-v", Option::kVerbose, &CommandLine::verbose},
    {"--verbose", Option::kVerbose, &CommandLine::verbose},
    {"-h", Option::kHelp, &CommandLine::help},
}};

// What the program takes before its subcommand, and every subcommand after it.
constexpr OptionSet kProgramOptions = {Option::kHelp, Option::kVersion};

[[noreturn]] void RaiseUsage(std::string detail) {
  RaiseError(kUsageError,
             std::move(detail) + "\nTry 'dockward-ports --help' for more information.");
}

bool TakesOption(const SubcommandDefinition* definition, Option option) {
  return kProgramOptions.Has(option) || (definition != nullptr && definition->options.Has(option));
}

void TakeOption(CommandLine& line, std::string_view word) {
  const SubcommandDefinition* definition = DefinitionOf(line.subcommand);
  for (const OptionSpelling& spelling : kOptionSpellings) {
    if (spelling.spelling == word && TakesOption(definition, spelling.option)) {
      line.*spelling.flag = true;
      return;
    }
  }
  const std::string where =
      definition == nullptr ? std::string() : std::string(definition->name) + ": ";
  RaiseUsage(where + "unknown option '" + std::string(word) + "'");
}

bool IsOption(std::string_view word) {
  return word.size() > 1 && word.front() == '-';
}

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
  for (const char* argument : arguments) {
    const std::string_view word(argument);
    if (!options_ended && word == "--" && line.subcommand != Subcommand::kNone) {
      options_ended = true;
    } else if (!options_ended && IsOption(word)) {
      TakeOption(line, word);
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
