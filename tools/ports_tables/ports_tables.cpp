// What dockward-ports' own tables hold, for the build and the tests: the subcommands from
// the registry, each one's options from its definition, the fields and the editor's keys from
// the table of writable fields. The build runs it on the machine that builds, to make the bash
// completion of dockward-ports from its template, so that the completion can never name what
// the program doesn't take or leave out what it does; a test holds the manual pages and the
// README to the lists it prints.
//
//   ports_tables completion TEMPLATE OUTPUT
//   ports_tables lists

#include "datafile/writable_fields.h"
#include "dockward_ports/command_line/command_line.h"
#include "dockward_ports/command_line/subcommand_registry.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using dockward::ports::Option;

std::string Joined(const std::vector<std::string_view>& words) {
  std::string joined;
  for (const std::string_view word : words) {
    joined += joined.empty() ? "" : " ";
    joined += word;
  }
  return joined;
}

std::string SubcommandNames() {
  std::vector<std::string_view> names;
  for (const dockward::ports::SubcommandDefinition* definition :
       dockward::ports::AllSubcommands()) {
    names.push_back(definition->name);
  }
  return Joined(names);
}

// A case arm for each subcommand that takes options of its own.
std::string SubcommandOptions() {
  std::string arms;
  for (const dockward::ports::SubcommandDefinition* definition :
       dockward::ports::AllSubcommands()) {
    const std::vector<std::string_view> spellings =
        dockward::ports::SpellingsOf(definition->options);
    if (!spellings.empty()) {
      arms += "            " + std::string(definition->name) + ") options='" + Joined(spellings) +
              "' ;;\n";
    }
  }
  if (!arms.empty()) {
    arms.pop_back();
  }
  return arms;
}

std::string FieldNames() {
  std::vector<std::string_view> names;
  for (const dockward::WritableField& field : dockward::WritableFields()) {
    names.push_back(field.name);
  }
  return Joined(names);
}

std::string FieldKeys() {
  std::string keys;
  for (const dockward::WritableField& field : dockward::WritableFields()) {
    keys += keys.empty() ? "" : " ";
    keys += field.key;
  }
  return keys;
}

// Every spelling of every option, once each.
std::string AllOptions() {
  return Joined(dockward::ports::SpellingsOf({Option::kHelp, Option::kVersion, Option::kDirectory,
                                              Option::kJson, Option::kDryRun, Option::kVerbose,
                                              Option::kReverse, Option::kUndo}));
}

struct Placeholder {
  std::string_view name;
  std::string text;
};

// The template with each placeholder replaced; false when one is missing.
bool FillIn(std::string& text, const std::vector<Placeholder>& placeholders) {
  for (const Placeholder& placeholder : placeholders) {
    const std::size_t at = text.find(placeholder.name);
    if (at == std::string::npos) {
      std::cerr << "ports_tables: the template has no " << placeholder.name << "\n";
      return false;
    }
    text.replace(at, placeholder.name.size(), placeholder.text);
  }
  return true;
}

int WriteCompletion(const char* template_name, const char* output_name) {
  std::ifstream in(template_name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::cerr << "ports_tables: can't read " << template_name << "\n";
    return 66;
  }
  std::string completion = text.str();
  const std::vector<Placeholder> placeholders = {
      {"@SUBCOMMANDS@", SubcommandNames()},
      {"@FIELDS@", FieldNames()},
      {"@PROGRAM_OPTIONS@", Joined(dockward::ports::SpellingsOf({Option::kDirectory}))},
      {"@SUBCOMMAND_OPTIONS@", SubcommandOptions()},
  };
  if (!FillIn(completion, placeholders)) {
    return 65;
  }
  std::ofstream out(output_name, std::ios::binary | std::ios::trunc);
  out << completion;
  out.close();
  if (!out) {
    std::cerr << "ports_tables: can't write " << output_name << "\n";
    return 73;
  }
  return 0;
}

// One list a line, its name first; then each subcommand's own options, as options_NAME.
int PrintLists() {
  std::cout << "subcommands " << SubcommandNames() << "\n"
            << "fields " << FieldNames() << "\n"
            << "keys " << FieldKeys() << "\n"
            << "options " << AllOptions() << "\n";
  for (const dockward::ports::SubcommandDefinition* definition :
       dockward::ports::AllSubcommands()) {
    std::cout << "options_" << definition->name << " "
              << Joined(dockward::ports::SpellingsOf(definition->options)) << "\n";
  }
  return std::cout.flush() ? 0 : 74;
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (arguments.size() == 3 && arguments[0] == "completion") {
    return WriteCompletion(argv[2], argv[3]);
  }
  if (arguments.size() == 1 && arguments[0] == "lists") {
    return PrintLists();
  }
  std::cerr << "usage: ports_tables completion TEMPLATE OUTPUT\n"
               "       ports_tables lists\n";
  return 64;
}
