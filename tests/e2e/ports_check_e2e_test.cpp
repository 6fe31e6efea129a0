// dockward-ports check and the command line: the stored values that dockward would refuse,
// the statuses, --help and --version.

#include "datafile_builder/data_file_builder.h"
#include "e2e/ports_fixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace dockward::test {
namespace {

// Runs dockward-ports on data files built for the tests and compares its exit status and output
// with what is expected, often byte for byte. Two fixtures share a base that supplies the
// directory and the runner: one looks at findings in port records, the other at arguments. The
// record tests mostly start from SoundPort and spoil chosen fields, so that a finding can be
// traced to the value that was changed. The data file has to be on disk before the program is run,
// and some tests compare its bytes before and after, because check must not alter the records.
constexpr int kFoundSomething = 1;
constexpr int kUsageError = 64;

// The values sit on the accepted limits: stocks of exactly ten times the production (1000 to 100,
// 32700 to 3270, 0 to 0) and price changes of 1 and 100. All three price changes are positive,
// which agrees with class 7, so a test that changes a sign must change stored_class with it or
// expect a finding.
PortFields SoundPort() {
  PortFields port;
  port.name = "Alpha Base";
  port.last_ship = "Star Runner";
  port.stored_class = 7;
  port.on_hand = {1000, 0, 32700};
  port.production = {100, 0, 3270};
  port.price_change = {1, 50, 100};
  port.robber = 0;
  return port;
}

// The text test and the JSON test both read the file WriteDamagedPorts writes, so a value changed
// there changes the expected lines and their count of 18.
class CheckPortsE2eTest : public PortsE2eTest {
protected:
  // Ports 17 and 18 with a value of every kind that dockward would refuse.
  void WriteDamagedPorts() {
    PortFields port = SoundPort();
    // The text is only 10 characters long: the finding comes from the stored length, 25. The
    // ship's length of 21 is the first one past the limit.
    port.name = StoredText("Alpha Base", 25);
    port.last_ship = StoredText("Gull", 21);
    // The signs of 0, 101 and -32768 give class 4, so a price change of 0 counts with the positive
    // ones.
    port.stored_class = 3;
    // With the productions below, 5000 is over 10 * 400 and breaks the ratio from both sides. -1
    // is not over 10 * 0, so it is told only as negative, and 32761 is under 10 * 3277 = 32770, so
    // it breaks only its own upper limit.
    port.on_hand = {5000, -1, 32761};
    port.production = {400, 0, 3277};
    // -32768 has no positive counterpart in 16 bits, so its magnitude has to be worked out in a
    // wider type to be found out of range.
    port.price_change = {0, 101, -32768};
    port.robber = 1;
    PortFields low = SoundPort();
    // Each production just misses its stock: 10 * 99 = 990 is under 1000, and 10 * -1 is under 0.
    // For 0 against 6, a tenth is 0.6; integer division would make it 0 and miss the finding on
    // the production.
    low.production = {99, -1, 0};
    low.on_hand = {1000, 0, 6};
    DataFileBuilder file;
    file.SetPort(17, port).SetPort(18, low);
    WriteDataFile(file);
  }
};

TEST_F(CheckPortsE2eTest, FindsNothingInSoundRecords) {
  // At port 2, class 0 and price changes of 0 are no finding, though port 17 is told of a price
  // change of 0.
  PortFields no_trade = SoundPort();
  no_trade.price_change = {0, 0, 0};
  no_trade.stored_class = 0;
  PortFields robbed = SoundPort();
  // 150 is the highest user number accepted, and SoundPort's 0 is accepted as well.
  robbed.robber = 150;
  DataFileBuilder file;
  file.SetPort(2, no_trade).SetPort(5, SoundPort()).SetPort(6, robbed);
  WriteDataFile(file);
  const Bytes before = DataFileBytes();
  // The list leaves out ports 3 and 4, which this test never sets and which hold whatever the
  // builder puts there.
  const ProgramRun run = Ports({"check", "2,5-6"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "0 problems found\n");
  const ProgramRun json = Ports({"check", "2,5-6", "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, "");
  EXPECT_EQ(DataFileBytes(), before);
}

// Each stored value on its own: of a stock and a production that don't fit, both are told.
TEST_F(CheckPortsE2eTest, ReportsEachValueTheEditorWouldRefuse) {
  WriteDamagedPorts();
  const Bytes before = DataFileBytes();
  const ProgramRun run = Ports({"check", "17-18"});
  EXPECT_EQ(run.status, kFoundSomething);
  // The order is part of what is compared: port by port, and within a port the stocks, then the
  // productions, then the price changes. A reordered check fails here even if it finds the same
  // things.
  EXPECT_EQ(Lines(run.out),
            (std::vector<std::string>{
                "port 17: name length 25 is more than 20",
                "port 17: last_ship length 21 is more than 20",
                // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line, split for width
                "port 17: class 3 as stored disagrees with class 4 from the signs of the price "
                "changes; set 17 class=4 mends it",
                "port 17: last_robber 1 is not a user number from 2 to 150",
                "port 17: fuel_ore_on_hand 5000 is more than ten times fuel_ore_production 400",
                "port 17: organics_on_hand -1 is less than 0",
                "port 17: equipment_on_hand 32761 is more than 32760",
                "port 17: fuel_ore_production 400 is less than a tenth of fuel_ore_on_hand 5000",
                "port 17: equipment_production 3277 is more than 3270",
                "port 17: fuel_ore_price_change 0 is not a percentage from 1 to 100",
                "port 17: organics_price_change 101 is not a percentage from 1 to 100",
                "port 17: equipment_price_change -32768 is not a percentage from 1 to 100",
                "port 18: fuel_ore_on_hand 1000 is more than ten times fuel_ore_production 99",
                "port 18: organics_on_hand 0 is more than ten times organics_production -1",
                "port 18: equipment_on_hand 6 is more than ten times equipment_production 0",
                "port 18: fuel_ore_production 99 is less than a tenth of fuel_ore_on_hand 1000",
                "port 18: organics_production -1 is less than 0",
                "port 18: equipment_production 0 is less than a tenth of equipment_on_hand 6",
                "18 problems found",
            }));
  EXPECT_EQ(DataFileBytes(), before);
}

// The same findings, each an object that names its field by a key of show --json, or by a key
// of its own where none names it; no count. Valid JSON, as jq reads it.
TEST_F(CheckPortsE2eTest, JsonGivesTheSameFindingsAsObjects) {
  WriteDamagedPorts();
  const ProgramRun text = Ports({"check", "17-18"});
  const ProgramRun json = Ports({"check", "17-18", "--json"});
  EXPECT_EQ(json.status, kFoundSomething) << json.err;
  const std::vector<std::string> text_lines = Lines(text.out);
  const std::vector<std::string> json_lines = Lines(json.out);
  // The one line more in the text is the closing count, which JSON leaves out.
  ASSERT_EQ(json_lines.size() + 1, text_lines.size());
  EXPECT_EQ(json_lines[0],
            R"({"port":17,"field":"name_length","value":25,"problem":"is more than 20"})");
  EXPECT_EQ(json_lines[2],
            R"({"port":17,"field":"stored_class","value":3,"problem":"as stored )"
            R"(disagrees with class 4 from the signs of the price changes; set 17 class=4 )"
            R"(mends it"})");
  const nlohmann::json shown = nlohmann::json::parse(Ports({"show", "17", "--json"}).out);
  // Maps the JSON field to the words the text uses, for the three fields where the two differ.
  const std::map<std::string, std::string> own_keys = {{"name_length", "name length"},
                                                       {"last_ship_length", "last_ship length"},
                                                       {"stored_class", "class"}};
  for (std::size_t i = 0; i < json_lines.size(); ++i) {
    SCOPED_TRACE(json_lines[i]);
    const nlohmann::json finding = nlohmann::json::parse(json_lines[i]);
    ASSERT_EQ(finding.size(), 4U);
    const std::string field = finding.at("field");
    const auto own = own_keys.find(field);
    EXPECT_TRUE(own != own_keys.end() || shown.contains(field));
    const std::string subject = own == own_keys.end() ? field : own->second;
    // Puts the text line together again from the object's four members, so neither form can say
    // something the other doesn't.
    EXPECT_EQ("port " + std::to_string(finding.at("port").get<int>()) + ": " + subject + " " +
                  std::to_string(finding.at("value").get<int>()) + " " +
                  finding.at("problem").get<std::string>(),
              text_lines[i]);
  }
  // jq has to be installed for this. It prints each object compactly with its keys in the order
  // read, so equal output also shows that the program's lines are already compact.
  const ProgramRun jq = RunRedirected({"jq", "-c", "."}, {}, dir_.Path(), json.out);
  EXPECT_EQ(jq.status, 0) << jq.err;
  EXPECT_EQ(jq.out, json.out);
}

// A journal dealt with is a finding of the whole file, with no port, field or value, that says
// what was done with it.
TEST_F(CheckPortsE2eTest, JsonGivesAJournalDealtWithAsAFindingOfTheFile) {
  PortFields sound = SoundPort();
  DataFileBuilder file;
  file.SetPort(5, sound);
  WriteDataFile(file);
  // The temporary stream is closed at the end of this statement, so the five bytes are on disk
  // before check runs.
  std::ofstream(dir_.File("cxdata.dat-journal"), std::ios::binary) << "DWJRN";
  const ProgramRun run = Ports({"check", "5", "--json"});
  // Port 5 is sound, so the status of 1 comes from the journal alone.
  EXPECT_EQ(run.status, kFoundSomething) << run.err;
  EXPECT_EQ(run.out, R"({"port":null,"field":null,"value":null,"problem":"cxdata.dat-journal )"
                     R"(was torn: its run ended before it wrote any field of cxdata.dat; )"
                     R"(removed"})"
                     "\n");
}

// The stored class counts from the first port whose class follows its signs; the fixed classes
// of the ports before it stand whatever is stored.
TEST_F(CheckPortsE2eTest, ChecksTheStoredClassFromPort5) {
  PortFields port = SoundPort();
  port.stored_class = 3;
  DataFileBuilder file;
  // Both ports get the same record, so only the port number can explain why just one is reported.
  file.SetPort(4, port).SetPort(5, port);
  WriteDataFile(file);
  const ProgramRun run = Ports({"check", "4-5"});
  EXPECT_EQ(run.status, kFoundSomething);
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                "port 5: class 3 as stored disagrees with class 7 from the signs "
                                "of the price changes; set 5 class=7 mends it",
                                "1 problem found"}));
  // Runs the very command the finding suggests, to show that it does mend the record.
  const ProgramRun mended = Ports({"set", "5", "class=7"});
  ASSERT_EQ(mended.status, 0) << mended.err;
  EXPECT_EQ(Ports({"check", "4-5"}).out, "0 problems found\n");
}

TEST_F(CheckPortsE2eTest, ChecksEveryPortByDefault) {
  DataFileBuilder file;
  WriteDataFile(file);
  const ProgramRun run = Ports({"check"});
  EXPECT_EQ(run.status, kFoundSomething);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.front().starts_with("port 1: ")) << lines.front();
  EXPECT_TRUE(lines.back().ends_with(" problems found")) << lines.back();
  // The last line is the count, so the last finding is the one before it; it must belong to port
  // 400, the highest.
  EXPECT_TRUE(lines[lines.size() - 2].starts_with("port 400: ")) << lines[lines.size() - 2];
}

class CommandLinePortsE2eTest : public PortsE2eTest {
protected:
  void SetUp() override { WriteDataFile(DataFileBuilder()); }
};

TEST_F(CommandLinePortsE2eTest, HelpAndVersionGoToStandardOutput) {
  // "set 5 --help" lacks a FIELD=VALUE, which alone would end with status 64: help is answered
  // before the operands are checked.
  for (const auto& arguments : std::vector<std::vector<std::string>>{{"--help"},
                                                                     {"show", "--help"},
                                                                     {"check", "--help"},
                                                                     {"set", "--help"},
                                                                     {"apply", "--help"},
                                                                     {"set", "5", "--help"},
                                                                     {"--version"}}) {
    SCOPED_TRACE(arguments.front() + " " + arguments.back());
    const ProgramRun run = Ports(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(run.out.empty());
  }
  EXPECT_TRUE(Ports({"--help"}).out.starts_with("Usage: dockward-ports [-C DIR] SUBCOMMAND"));
  EXPECT_TRUE(Ports({"apply", "--help"}).out.starts_with("Usage: dockward-ports apply"));
  EXPECT_TRUE(Ports({"--version"}).out.starts_with("dockward-ports "));
}

TEST_F(CommandLinePortsE2eTest, OptionsStandBeforeOrAfterTheOperands) {
  const std::string shown = Ports({"show", "5", "--json"}).out;
  EXPECT_EQ(Ports({"show", "--json", "5"}).out, shown);
  // After "--" the 5 is still an operand; an option placed there is refused as an argument, as the
  // table in the next test shows.
  EXPECT_EQ(Ports({"show", "--json", "--", "5"}).out, shown);
  EXPECT_TRUE(shown.starts_with("{\"port\":5,")) << shown;
}

// The whole message: what was wrong, then on a line of its own where to read more.
TEST_F(CommandLinePortsE2eTest, AWrongCommandLineIs64OnStandardError) {
  struct Case {
    std::vector<std::string> arguments;
    std::string said;
  };
  // The subcommand's name leads the message for its own options and operands. An option before the
  // subcommand, as in "--json show 5", is refused without one, and so is a bad port list.
  const std::vector<Case> cases = {
      {{}, "no subcommand given"},
      {{"list"}, "unknown subcommand 'list'"},
      {{"show"}, "show: no PORTS given"},
      {{"show", "5", "6"}, "show: unexpected argument '6'"},
      {{"show", "5", "--verbose"}, "show: unknown option '--verbose'"},
      {{"show", "5", "--json=yes"}, "show: unknown option '--json=yes'"},
      {{"check", "5", "--dry-run"}, "check: unknown option '--dry-run'"},
      {{"check", "1", "2"}, "check: unexpected argument '2'"},
      {{"apply", "a", "b"}, "apply: unexpected argument 'b'"},
      {{"--json", "show", "5"}, "unknown option '--json'"},
      {{"show", "--", "5", "--json"}, "show: unexpected argument '--json'"},
      {{"show", "0x5"},
       "'0x5' is not a port number: ports are all, N, N-M or a comma-separated list of these, "
       "each from 1 to 400"},
      {{"set", "5"}, "set: no FIELD=VALUE given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const ProgramRun run = Ports(c.arguments);
    EXPECT_EQ(run.status, kUsageError);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "dockward-ports: " + c.said +
                           "\nTry 'dockward-ports --help' for more information.\n");
  }
}

// A plain integer, leading zeros and all.
TEST_F(CommandLinePortsE2eTest, APortMayHaveLeadingZeros) {
  const ProgramRun plain = Ports({"show", "5", "--json"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Thirteen digits are accepted, so the limit is on the value and not on the length of the text.
  for (const std::string port : {"05", "00005", "0000000000005"}) {
    SCOPED_TRACE(port);
    const ProgramRun run = Ports({"show", port, "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, plain.out);
  }
  EXPECT_EQ(Ports({"show", "0000"}).status, kUsageError);
  // Read as octal, 0401 would be 257 and a valid port; the refusal shows that it is read as
  // decimal 401.
  EXPECT_EQ(Ports({"show", "0401"}).status, kUsageError);
}

} // namespace
} // namespace dockward::test
