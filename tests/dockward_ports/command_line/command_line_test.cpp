/*
 * Hands lists of words to the parser of dockward-ports and checks the CommandLine it returns or
 * the RunError it throws. The words are taken in a fixed order: -C with its directory, then the
 * subcommand, then that subcommand's options mixed with its operands until a "--" ends the
 * options. Which options and how many operands are accepted depends on the subcommand, and a
 * violation gives error 64 with a text that says what was wrong.
 */
#include "dockward_ports/command_line/command_line.h"
#include "services/error.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward::ports {
namespace {

// Lets a test write the words as a braced list; the program's name is not among them.
CommandLine Parse(const std::vector<const char*>& arguments) {
  return ParseCommandLine(arguments);
}

TEST(PortsCommandLineTest, TakesOptionsBeforeAndAfterTheOperands) {
  struct Case {
    std::vector<const char*> arguments;
    Subcommand subcommand;
    std::vector<std::string> operands;
    bool json, dry_run, verbose;
  };
  // After "--" a word is an operand even when it looks like an option, and a lone "-" is an
  // operand anywhere.
  const std::vector<Case> cases = {
      {{"show", "5"}, Subcommand::kShow, {"5"}, false, false, false},
      {{"show", "5", "--json"}, Subcommand::kShow, {"5"}, true, false, false},
      {{"show", "--json", "all"}, Subcommand::kShow, {"all"}, true, false, false},
      {{"check"}, Subcommand::kCheck, {}, false, false, false},
      {{"set", "-v", "5", "class=1", "--dry-run"},
       Subcommand::kSet,
       {"5", "class=1"},
       false,
       true,
       true},
      {{"set", "5", "--", "--verbose", "-v"},
       Subcommand::kSet,
       {"5", "--verbose", "-v"},
       false,
       false,
       false},
      {{"apply"}, Subcommand::kApply, {}, false, false, false},
      {{"apply", "-"}, Subcommand::kApply, {"-"}, false, false, false},
      {{"apply", "--verbose", "--", "-x"}, Subcommand::kApply, {"-x"}, false, false, true},
  };
  for (const Case& c : cases) {
    // back() needs at least one word, so an empty command line cannot be a case here.
    SCOPED_TRACE(c.arguments.back());
    const CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.subcommand, c.subcommand);
    EXPECT_EQ(line.operands, c.operands);
    EXPECT_EQ(line.json, c.json);
    EXPECT_EQ(line.dry_run, c.dry_run);
    EXPECT_EQ(line.verbose, c.verbose);
    EXPECT_FALSE(line.help);
  }
}

TEST(PortsCommandLineTest, HelpAndVersionNeedNoOperands) {
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_TRUE(Parse({"--version"}).version);
  const CommandLine subcommand_help = Parse({"set", "--help"});
  EXPECT_TRUE(subcommand_help.help);
  EXPECT_EQ(subcommand_help.subcommand, Subcommand::kSet);
  // "1-5" and "x" are one operand too many for show; asking for help lifts that check.
  EXPECT_TRUE(Parse({"show", "1-5", "x", "--help"}).help);
}

TEST(PortsCommandLineTest, RefusesAWrongCommandLineWith64) {
  // An option known to one subcommand is refused by another, as -v is by show, and before the
  // subcommand neither --json nor "--" is taken. In show -- 5 --json the last word is a second
  // operand, one more than show allows.
  const std::vector<std::vector<const char*>> cases = {
      {},
      {"shw", "5"},
      {"show"},
      {"show", "1", "2"},
      {"show", "5", "-v"},
      {"check", "--dry-run"},
      {"check", "1", "2"},
      {"set"},
      {"set", "5"},
      {"apply", "a", "b"},
      {"apply", "--json"},
      {"--json", "show", "5"},
      {"--", "show", "5"},
      {"show", "--", "5", "--json"},
      {"show", "5", "---json"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.empty() ? "nothing" : arguments.back());
    try {
      Parse(arguments);
      // Reached only when nothing was thrown; the failure is noted and the loop goes on with the
      // next case.
      ADD_FAILURE() << "accepted";
    } catch (const RunError& error) {
      EXPECT_EQ(error.Number(), 64);
      EXPECT_FALSE(error.Detail().empty());
    }
  }
}

// An option with a value takes the next word whatever it is; -C stands before the subcommand,
// as often as wanted, each in its turn.
TEST(PortsCommandLineTest, TakesTheValuesOfTheUndoFileAndTheDirectory) {
  const CommandLine line =
      Parse({"-C", "game", "-C", "/srv", "apply", "--undo", "-v", "--", "--reverse"});
  EXPECT_EQ(line.directories, (std::vector<std::string>{"game", "/srv"}));
  EXPECT_EQ(line.undo_file, "-v");
  EXPECT_FALSE(line.verbose);
  EXPECT_EQ(line.operands, std::vector<std::string>{"--reverse"});
  const CommandLine diff = Parse({"diff", "--reverse", "other.dat", "5"});
  EXPECT_TRUE(diff.reverse);
  EXPECT_EQ(diff.operands, (std::vector<std::string>{"other.dat", "5"}));
  EXPECT_TRUE(Parse({"check", "--json"}).json);
  EXPECT_EQ(Parse({"set", "5", "class=1", "--undo", "u"}).undo_file, "u");
}

TEST(PortsCommandLineTest, RefusesAWrongValueOrPlaceOfAnOptionWith64) {
  struct Case {
    std::vector<const char*> arguments;
    std::string said;
  };
  // The text starts with the subcommand once one has been read, so the errors about a -C in front
  // have no such prefix. An empty directory counts as none given, and a -C after the subcommand is
  // an unknown option.
  const std::vector<Case> cases = {
      {{"-C"}, "option '-C' needs a DIR"},
      {{"-C", "", "show", "5"}, "option '-C' needs a DIR"},
      {{"show", "5", "-C", "a"}, "show: unknown option '-C'"},
      {{"apply", "--undo"}, "apply: option '--undo' needs a FILE"},
      {{"set", "5", "class=1", "--undo", "a", "--undo", "b"}, "set: option '--undo' given twice"},
      {{"show", "5", "--undo", "u"}, "show: unknown option '--undo'"},
      {{"check", "--undo", "u"}, "check: unknown option '--undo'"},
      {{"apply", "--reverse"}, "apply: unknown option '--reverse'"},
      {{"diff"}, "diff: no OTHER given"},
      {{"diff", "a", "5", "6"}, "diff: unexpected argument '6'"},
      {{"diff", "a", "--json"}, "diff: unknown option '--json'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    try {
      Parse(c.arguments);
      ADD_FAILURE() << "accepted";
    } catch (const RunError& error) {
      EXPECT_EQ(error.Number(), 64);
      EXPECT_EQ(error.Detail(), c.said);
    }
  }
}

} // namespace
} // namespace dockward::ports
