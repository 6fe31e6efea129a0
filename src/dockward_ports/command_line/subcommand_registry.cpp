#include "dockward_ports/command_line/subcommand_registry.h"

#include <array>

namespace dockward::ports {

// The one place that ties the enum to the definitions. With -Wswitch (part of -Wall, an error
// in every preset), a subcommand added to the enum without its case here fails to compile; a
// case without a definition fails to link.
const SubcommandDefinition* DefinitionOf(Subcommand subcommand) {
  switch (subcommand) {
  case Subcommand::kNone:
    return nullptr;
  case Subcommand::kShow:
    return &kShowSubcommand;
  case Subcommand::kCheck:
    return &kCheckSubcommand;
  case Subcommand::kSet:
    return &kSetSubcommand;
  case Subcommand::kApply:
    return &kApplySubcommand;
  case Subcommand::kDiff:
    return &kDiffSubcommand;
  }
  return nullptr;
}

namespace {

// The subcommands numbered from 1 in the enum, each found through the switch above, so that
// the list can't leave one out.
std::vector<const SubcommandDefinition*> ListSubcommands() {
  std::vector<const SubcommandDefinition*> list;
  for (int number = 1;
       const SubcommandDefinition* definition = DefinitionOf(static_cast<Subcommand>(number));
       ++number) {
    list.push_back(definition);
  }
  return list;
}

} // namespace

std::span<const SubcommandDefinition* const> AllSubcommands() {
  static const std::vector<const SubcommandDefinition*> list = ListSubcommands();
  return list;
}

const SubcommandDefinition* SubcommandNamed(std::string_view name) {
  for (const SubcommandDefinition* definition : AllSubcommands()) {
    if (definition->name == name) {
      return definition;
    }
  }
  return nullptr;
}

} // namespace dockward::ports
