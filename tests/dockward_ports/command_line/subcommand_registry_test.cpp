#include "dockward_ports/command_line/help_text.h"
#include "dockward_ports/command_line/subcommand_registry.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace dockward::ports {
namespace {

// Every subcommand of the enum is found through the registry, under its own name, with a help
// of its own that starts with its usage, and the program's help lists it.
TEST(SubcommandRegistryTest, EverySubcommandIsCompleteAndListed) {
  ASSERT_FALSE(AllSubcommands().empty());
  EXPECT_EQ(DefinitionOf(Subcommand::kNone), nullptr);
  const std::string program_help = HelpText(Subcommand::kNone);
  std::set<std::string_view> names;
  int number = 1;
  for (const SubcommandDefinition* definition : AllSubcommands()) {
    SCOPED_TRACE(definition->name);
    EXPECT_EQ(static_cast<int>(definition->subcommand), number++);
    EXPECT_EQ(DefinitionOf(definition->subcommand), definition);
    EXPECT_EQ(SubcommandNamed(definition->name), definition);
    EXPECT_TRUE(names.insert(definition->name).second);
    const std::string usage = "Usage: dockward-ports " + std::string(definition->name) + " " +
                              std::string(definition->synopsis);
    EXPECT_TRUE(definition->help[0].starts_with(usage)) << definition->help[0];
    EXPECT_EQ(HelpText(definition->subcommand),
              std::string(definition->help[0]) + std::string(definition->help[1]));
    EXPECT_NE(program_help.find("\n  " + std::string(definition->name) + " " +
                                std::string(definition->synopsis) + " "),
              std::string::npos);
    EXPECT_LE(definition->needed_operands.size(), definition->most_operands);
  }
  EXPECT_EQ(SubcommandNamed("nothing"), nullptr);
}

} // namespace
} // namespace dockward::ports
