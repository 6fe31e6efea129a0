// dockward-ports apply: JSON Lines as show --json writes them, every line checked first with
// the rules of set; any refusal, and nothing is written.

#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/data_file_layout.h"
#include "e2e/ports_fixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace dockward::test {
namespace {

constexpr int kDataRefused = 65;
constexpr int kInputMissing = 66;

class ApplyPortsE2eTest : public PortsE2eTest {
protected:
  void SetUp() override {
    file_.SetPort(5, OpenPort()).SetUser(7, {"Seventh"}).SetUser(150, {"Last"});
    WriteDataFile(file_);
    before_ = DataFileBytes();
  }

  std::size_t Position(layout::Stretch field) const { return layout::PortBase(5) + field.offset; }

  DataFileBuilder file_;
  Bytes before_;
};

// Every port of a file whose records, apart from port 5, hold the builder's filler: damaged
// values of every kind, shown and read back as they are.
TEST_F(ApplyPortsE2eTest, ShowAllThenApplyWritesNothing) {
  const ProgramRun shown = Ports({"show", "all", "--json"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  const ProgramRun applied = Ports({"apply", "-v"}, shown.out);
  EXPECT_EQ(applied.status, 0) << applied.err;
  EXPECT_EQ(applied.out, "");
  EXPECT_EQ(DataFileBytes(), before_);
}

TEST_F(ApplyPortsE2eTest, AnEditChangesExactlyTheBytesOfItsFieldAndOnlyOnce) {
  const std::string input = R"({"port":5,"fuel_ore_on_hand":50,"class":4,"name":"Beta"})"
                            "\n";
  const ProgramRun run = Ports({"apply"}, input);
  ASSERT_EQ(run.status, 0) << run.err;
  Bytes expected = before_;
  PutInt16At(expected, Position(layout::kOnHand[0]), 50);
  PutByteAt(expected, Position(layout::kPortNameLength), 4);
  for (std::size_t i = 0; i < layout::kPortName.width; ++i) {
    PutByteAt(expected, Position(layout::kPortName) + i,
              i < 4 ? static_cast<std::uint8_t>("Beta"[i]) : 0);
  }
  EXPECT_EQ(DataFileBytes(), expected);
  const ProgramRun again = Ports({"apply", "-v"}, input);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(DataFileBytes(), expected);
}

// As if typed in order: the lines one after the other, the keys of a line in their order.
TEST_F(ApplyPortsE2eTest, TakesLinesAndKeysInTheirOrder) {
  const ProgramRun accepted =
      Ports({"apply", "--verbose"}, "{\"port\":5,\"fuel_ore_production\":200}\n"
                                    "{\"port\":5,\"fuel_ore_on_hand\":2000}\n"
                                    "{\"fuel_ore_on_hand\":1000,\"port\":5,"
                                    "\"fuel_ore_production\":100}\n");
  ASSERT_EQ(accepted.status, 0) << accepted.err;
  EXPECT_EQ(Lines(accepted.out), (std::vector<std::string>{"5\tfuel_ore_on_hand\t500\t1000"}));
  Bytes expected = before_;
  PutInt16At(expected, Position(layout::kOnHand[0]), 1000);
  EXPECT_EQ(DataFileBytes(), expected);

  WriteFileBytes(DataFilePath(), before_);
  const ProgramRun refused =
      Ports({"apply"}, "{\"port\":5,\"fuel_ore_on_hand\":2000,\"fuel_ore_production\":200}\n");
  EXPECT_EQ(refused.status, kDataRefused);
  EXPECT_EQ(Lines(refused.err),
            (std::vector<std::string>{
                "dockward-ports: line 1, port 5: fuel_ore_on_hand 2000 is more than ten times "
                "fuel_ore_production 100: It must be at least 0 and no greater than ten times the "
                "daily production.",
                "dockward-ports: apply: 1 line refused, nothing written",
            }));
  EXPECT_EQ(DataFileBytes(), before_);
}

TEST_F(ApplyPortsE2eTest, ReportsEveryRefusedLineAndWritesNothing) {
  const ProgramRun run = Ports({"apply"}, "{\"port\":5,\"name\":\"Beta\"}\n"
                                          "{\"port\":5,\"class\":0}\n"
                                          "\n"
                                          "{\"port\":2,\"class\":5,\"organics_price_change\":7}\n");
  EXPECT_EQ(run.status, kDataRefused);
  EXPECT_EQ(Lines(run.err),
            (std::vector<std::string>{
                "dockward-ports: line 2, port 5: class 0 is not a class from 1 to 8: Invalid Port "
                "Class (1-8 only)",
                "dockward-ports: line 4, port 2: class 5: You can't change the classes of the "
                "StarDock or Class 0 ports.",
                "dockward-ports: line 4, port 2: organics_price_change 7: Pricing is irrelevant on "
                "Class 0 ports. They don't trade product.",
                "dockward-ports: apply: 2 lines refused, nothing written",
            }));
  EXPECT_EQ(DataFileBytes(), before_);
}

// Each bad line after a good one: a message naming its line, status 65, nothing written.
TEST_F(ApplyPortsE2eTest, RefusesBadInputNamingTheLine) {
  struct Case {
    std::string line;
    std::string said;
  };
  const std::vector<Case> cases = {
      {R"({"port":5,)", "malformed JSON"},
      {R"({"port":5} {"port":6})", "malformed JSON"},
      {R"([{"port":5}])", "not a JSON object"},
      {"5", "not a JSON object"},
      {R"({"port":5,"port":6})", "duplicate key \"port\""},
      {R"({"port":5,"class":4,"class":4})", "duplicate key \"class\""},
      {R"({"port":5,"fuel_ore_on_hand":40000})", "fuel_ore_on_hand 40000 is outside 16 bits"},
      {R"({"port":5,"fuel_ore_on_hand":-32769})", "is outside 16 bits"},
      {R"({"port":5,"fuel_ore_on_hand":99999999999999999999})", "is outside 16 bits"},
      {R"({"port":5,"fuel_ore_on_hand":1e2})", "must be an integer"},
      {R"({"port":5,"fuel_ore_on_hand":500.0})", "must be an integer"},
      {R"({"port":5,"fuel_ore_on_hand":"500"})", "must be an integer"},
      {R"({"port":5,"fuel_ore_on_hand":null})", "must be an integer"},
      {R"({"port":5,"class":true})", "must be an integer"},
      {R"({"port":5,"name":5})", "must be a string"},
      {R"({"port":5,"name":{"a":1}})", "holds an object"},
      {R"({"port":5,"name":["a"]})", "holds an array"},
      {"{\"port\":5,\"name\":\"\xff\"}", "UTF-8"},
      {"{\"port\":5,\"name\":\"\xc3\"}", "UTF-8"},
      {R"({"port":5,"name":"\ud800"})", "malformed JSON"},
      {R"({"port":5,"name":""})", "is not 1 to 20 characters long"},
      {R"({"port":5,"name":"\u263a"})", "U+263A"},
      {R"({"port":5,"name":"a\u0000"})", "U+0000"},
      {R"({"port":5,"colour":1})", "unknown key \"colour\""},
      {R"({"port":5,"last_robber_name":"Someone"})", "last_robber_name \"Someone\" can't be"},
      {R"({"port":5,"last_robber_name":5})", "must be a string or null"},
      {R"({"port":0})", "port 0 is not from 1 to 400"},
      {R"({"port":401})", "port 401 is not from 1 to 400"},
      {R"({"port":70000})", "is not from 1 to 400"},
      {R"({"port":"5"})", "port \"5\" must be an integer"},
      {R"({"name":"Beta"})", "no key \"port\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ProgramRun run =
        Ports({"apply"}, "{\"port\":5,\"fuel_ore_on_hand\":50}\n" + c.line + "\n");
    EXPECT_EQ(run.status, kDataRefused);
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 2U) << run.err;
    EXPECT_TRUE(lines[0].starts_with("dockward-ports: line 2")) << lines[0];
    EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "dockward-ports: apply: 1 line refused, nothing written");
    EXPECT_EQ(DataFileBytes(), before_);
  }
}

// A message quotes what it was given; none of the bytes a terminal acts on (an escape
// sequence, a C1 control in UTF-8 or alone) reaches the reader's terminal as itself.
TEST_F(ApplyPortsE2eTest, MessagesShowControlBytesOfTheInputAsEscapes) {
  const std::vector<std::string> lines = {
      "{\"port\":5,\"name\":\"\x1b]0;owned\x07\"}",
      "{\"port\":5,\"\\u001b[2J\":1}",
      "{\"port\":5,\"\\u009b31m\":1}",
      "{\"port\":5,\"name\":\"\x9b\"}",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const ProgramRun run = Ports({"apply"}, line + "\n");
    EXPECT_EQ(run.status, kDataRefused);
    const std::string said = Lines(run.err).at(0);
    EXPECT_TRUE(said.starts_with("dockward-ports: line 1")) << said;
    EXPECT_EQ(said.find_first_of("\x1b\x07\x9b"), std::string::npos) << said;
    EXPECT_EQ(said.find("\xc2\x9b"), std::string::npos) << said;
  }
  EXPECT_EQ(DataFileBytes(), before_);
}

TEST_F(ApplyPortsE2eTest, AnInputWithoutLinesIsRefused) {
  for (const std::string input : {"", "\n", " \n\t\n"}) {
    const ProgramRun run = Ports({"apply", "-"}, input);
    EXPECT_EQ(run.status, kDataRefused);
    EXPECT_EQ(run.err, "dockward-ports: apply: - holds no JSON line, nothing written\n");
  }
}

// The robber's name follows the robber: as the file has it, or as the line's robber names him.
TEST_F(ApplyPortsE2eTest, TheRobbersNameMayStandButNotChange) {
  const ProgramRun run =
      Ports({"apply"}, "{\"port\":5,\"last_robber_name\":\"Seventh\"}\n"
                       "{\"port\":5,\"last_robber\":150,\"last_robber_name\":\"Seventh\"}\n"
                       "{\"port\":5,\"last_robber\":0,\"last_robber_name\":null}\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Int16At(DataFileBytes(), Position(layout::kRobber)), 0);
}

TEST_F(ApplyPortsE2eTest, ReadsAFileAndTakesDashesAfterDoubleDashAsOne) {
  std::ofstream(dir_.File("--dry-run")) << "{\"port\":5,\"class\":7}\n";
  const ProgramRun run = Ports({"apply", "-v", "--", "--dry-run"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"5\tclass\t4\t7"}));
  Bytes expected = before_;
  PutInt16At(expected, Position(layout::kStoredClass), 7);
  PutInt16At(expected, Position(layout::kPriceChange[2]), 5);
  EXPECT_EQ(DataFileBytes(), expected);

  const ProgramRun missing = Ports({"apply", "no-such-file"});
  EXPECT_EQ(missing.status, kInputMissing);
  EXPECT_TRUE(missing.err.starts_with("dockward-ports: apply: no-such-file: ")) << missing.err;
}

// Each byte 1 to 255 stored as a port's one-character name comes out as its own character,
// and goes back in as the same byte.
TEST_F(ApplyPortsE2eTest, NamesOfEveryGlyphGoOutAndBackOneToOne) {
  for (int byte = 1; byte <= 255; ++byte) {
    PortFields port;
    port.name = StoredText(std::string(1, static_cast<char>(byte)));
    file_.SetPort(byte + 5, port);
  }
  PortFields with_nul;
  with_nul.name = StoredText(std::string("A\0B", 3));
  file_.SetPort(300, with_nul);
  WriteDataFile(file_);
  const Bytes before = DataFileBytes();

  const ProgramRun shown = Ports({"show", "6-260,300", "--json"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  std::vector<std::string> names;
  for (const std::string& line : Lines(shown.out)) {
    names.push_back(nlohmann::json::parse(line).at("name").get<std::string>());
  }
  ASSERT_EQ(names.size(), 256U);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 256U);
  EXPECT_EQ(names[1 - 1], "\u263A");
  EXPECT_EQ(names[32 - 1], " ");
  EXPECT_EQ(names[127 - 1], "\u2302");
  EXPECT_EQ(names[0xB0 - 1], "\u2591");
  EXPECT_EQ(names[255 - 1], "\u00A0");
  EXPECT_EQ(names[255], std::string("A\0B", 3));
  EXPECT_EQ(Ports({"apply"}, shown.out).status, 0);
  EXPECT_EQ(DataFileBytes(), before);

  // Each port takes the name of the next one that can be typed.
  std::string lines;
  std::vector<std::size_t> typable;
  for (std::size_t byte = 32; byte <= 255; ++byte) {
    if (byte != 127) {
      typable.push_back(byte);
    }
  }
  for (std::size_t i = 0; i < typable.size(); ++i) {
    const std::size_t next = typable[(i + 1) % typable.size()];
    lines += nlohmann::json{{"port", typable[i] + 5}, {"name", names[next - 1]}}.dump() + "\n";
  }
  const ProgramRun applied = Ports({"apply"}, lines);
  ASSERT_EQ(applied.status, 0) << applied.err;
  const Bytes after = DataFileBytes();
  for (std::size_t i = 0; i < typable.size(); ++i) {
    SCOPED_TRACE(typable[i]);
    EXPECT_EQ(
        after[layout::PortBase(static_cast<int>(typable[i]) + 5) + layout::kPortName.offset - 1],
        typable[(i + 1) % typable.size()]);
  }
}

} // namespace
} // namespace dockward::test
