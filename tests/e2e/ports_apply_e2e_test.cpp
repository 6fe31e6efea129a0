// dockward-ports apply: JSON Lines as show --json writes them, every line checked first with
// the rules of set; any refusal, and nothing is written.

#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/data_file_layout.h"
#include "e2e/ports_fixture.h"

#include <algorithm>
#include <filesystem>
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

// The members, each as a JSON text, joined into a line of apply's input.
std::string JsonLine(const std::vector<std::string>& members) {
  std::string line = "{";
  for (const std::string& member : members) {
    line += (line.size() > 1 ? "," : "") + member;
  }
  return line + "}\n";
}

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

// The common edit of show's output, whose amounts on hand come before the productions: the
// record asked for is one the editor allows, whatever the order of the keys.
TEST_F(ApplyPortsE2eTest, KeyOrderDoesNotMatter) {
  struct Case {
    std::vector<std::string> members;
    std::int16_t on_hand;
    std::int16_t production;
  };
  const std::vector<Case> cases = {
      {{R"("fuel_ore_on_hand":30000)", R"("fuel_ore_production":3000)"}, 30000, 3000},
      {{R"("fuel_ore_on_hand":50)", R"("fuel_ore_production":5)"}, 50, 5},
  };
  for (const Case& c : cases) {
    std::vector<std::string> members = c.members;
    members.emplace_back(R"("port":5)");
    std::sort(members.begin(), members.end());
    do {
      const std::string line = JsonLine(members);
      SCOPED_TRACE(line);
      WriteFileBytes(DataFilePath(), before_);
      const ProgramRun run = Ports({"apply"}, line);
      ASSERT_EQ(run.status, 0) << run.err;
      Bytes expected = before_;
      PutInt16At(expected, Position(layout::kOnHand[0]), c.on_hand);
      PutInt16At(expected, Position(layout::kProduction[0]), c.production);
      EXPECT_EQ(DataFileBytes(), expected);
    } while (std::next_permutation(members.begin(), members.end()));
  }
}

// The class and the price changes together: the signs from the class the port will have, and
// the class's signs on the magnitudes it will have, in every order of the keys.
TEST_F(ApplyPortsE2eTest, EveryOrderOfALinesKeysGivesTheSameRecord) {
  std::vector<std::string> members = {R"("port":5)",
                                      R"("class":8)",
                                      R"("fuel_ore_price_change":50)",
                                      R"("equipment_price_change":7)",
                                      R"("organics_on_hand":2000)",
                                      R"("organics_production":200)"};
  Bytes expected = before_;
  PutInt16At(expected, Position(layout::kStoredClass), 8);
  PutInt16At(expected, Position(layout::kPriceChange[0]), -50);
  PutInt16At(expected, Position(layout::kPriceChange[1]), -25);
  PutInt16At(expected, Position(layout::kPriceChange[2]), -7);
  PutInt16At(expected, Position(layout::kOnHand[1]), 2000);
  // Each rotation of the keys and of their reverse: every key before and after every other.
  for (int reversed = 0; reversed < 2; ++reversed) {
    for (std::size_t rotation = 0; rotation < members.size(); ++rotation) {
      const std::string line = JsonLine(members);
      SCOPED_TRACE(line);
      WriteFileBytes(DataFilePath(), before_);
      const ProgramRun run = Ports({"apply"}, line);
      ASSERT_EQ(run.status, 0) << run.err;
      ASSERT_EQ(DataFileBytes(), expected);
      std::rotate(members.begin(), members.begin() + 1, members.end());
    }
    std::reverse(members.begin(), members.end());
  }
}

// The lines of one port merged, the later value of a key over the earlier one; a value as show
// gives it takes back an earlier line's change. A refusal names the line that last gave the key.
TEST_F(ApplyPortsE2eTest, TheLinesOfAPortAreOneWantedState) {
  const ProgramRun accepted =
      Ports({"apply", "--verbose"}, "{\"port\":5,\"fuel_ore_on_hand\":2000}\n"
                                    "{\"port\":5,\"fuel_ore_production\":200,\"name\":\"Beta\"}\n"
                                    "{\"fuel_ore_on_hand\":1000,\"port\":5}\n"
                                    "{\"port\":5,\"name\":\"Alpha Base\"}\n");
  ASSERT_EQ(accepted.status, 0) << accepted.err;
  EXPECT_EQ(Lines(accepted.out), (std::vector<std::string>{"5\tfuel_ore_on_hand\t500\t1000",
                                                           "5\tfuel_ore_production\t100\t200"}));
  Bytes expected = before_;
  PutInt16At(expected, Position(layout::kOnHand[0]), 1000);
  PutInt16At(expected, Position(layout::kProduction[0]), 200);
  EXPECT_EQ(DataFileBytes(), expected);

  WriteFileBytes(DataFilePath(), before_);
  const ProgramRun refused = Ports({"apply"}, "{\"port\":5,\"fuel_ore_on_hand\":2000}\n"
                                              "{\"port\":5,\"fuel_ore_production\":150}\n"
                                              "{\"port\":5,\"fuel_ore_on_hand\":1600}\n");
  EXPECT_EQ(refused.status, kDataRefused);
  EXPECT_EQ(Lines(refused.err),
            (std::vector<std::string>{
                "dockward-ports: line 2, port 5: fuel_ore_production 150 is less than a tenth of "
                "fuel_ore_on_hand 1600: Must be at least 0 and no less than the total available "
                "divided by ten.",
                "dockward-ports: line 3, port 5: fuel_ore_on_hand 1600 is more than ten times "
                "fuel_ore_production 150: It must be at least 0 and no greater than ten times the "
                "daily production.",
                "dockward-ports: apply: 2 lines refused, nothing written",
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
      {R"({"port":5,"name":"\u263b"})", "holds U+263B, which is none of the characters 32 to "
                                        "255 of code page 437 but 127, and \u263a \u2666 \u263c "
                                        "\u25ba \u25c4 \u203c \u25ac \u21a8 \u2191 \u2193 "
                                        "\u2192 that dockward can type"},
      {R"({"port":5,"name":"a\u0000"})", "U+0000"},
      {R"({"port":5,"colour":1})", "unknown key \"colour\""},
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

// No line is no change: the empty undo file of a quiet run puts nothing back, and succeeds.
TEST_F(ApplyPortsE2eTest, AnInputWithoutLinesChangesNothingAndSucceeds) {
  for (const std::string input : {"", "\n", " \n\t\n"}) {
    const ProgramRun run = Ports({"apply", "-"}, input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const ProgramRun verbose = Ports({"apply", "-v", "--dry-run"}, input);
    EXPECT_EQ(verbose.status, 0);
    EXPECT_EQ(verbose.out, "");
    EXPECT_EQ(verbose.err, "dockward-ports: apply: 0 lines, nothing to write\n");
  }
  const ProgramRun undone = Ports({"apply", "-v", "--undo", "u.jsonl"}, "");
  EXPECT_EQ(undone.status, 0);
  EXPECT_EQ(undone.err, "dockward-ports: apply: 0 lines, nothing to write\n");
  EXPECT_TRUE(std::filesystem::exists(dir_.File("u.jsonl")));
  EXPECT_EQ(DataFileBytes(), before_);
}

// The robber's name is shown, never written: checked for its type, else taken as it comes, with
// a note where it is not the name of the robber the port will have.
TEST_F(ApplyPortsE2eTest, TheRobbersNameNeverBlocksARun) {
  const ProgramRun run =
      Ports({"apply"}, "{\"port\":5,\"last_robber_name\":\"Seventh\"}\n"
                       "{\"port\":5,\"last_robber\":150,\"last_robber_name\":\"Seventh\"}\n"
                       "{\"port\":6,\"last_robber_name\":null}\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.err),
            (std::vector<std::string>{"dockward-ports: line 2, port 5: last_robber_name is shown, "
                                      "not written: set last_robber"}));
  Bytes expected = before_;
  PutInt16At(expected, Position(layout::kRobber), 150);
  EXPECT_EQ(DataFileBytes(), expected);

  const ProgramRun named = Ports({"apply"}, "{\"port\":5,\"last_robber_name\":\"Last\"}\n");
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.err, "");
  // Longer than any user's name can be.
  const ProgramRun long_name =
      Ports({"apply"}, "{\"port\":5,\"last_robber_name\":\"Last" + std::string(200, ' ') + "\"}\n");
  EXPECT_EQ(long_name.status, 0) << long_name.err;
  EXPECT_EQ(long_name.err, "dockward-ports: line 1, port 5: last_robber_name is shown, not "
                           "written: set last_robber\n");
}

// The edit of show's output that changes the robber keeps the name of the one before: the same
// input a second time writes nothing and succeeds, as it must after any interruption.
TEST_F(ApplyPortsE2eTest, TheSameInputASecondTimeWritesNothingAndSucceeds) {
  nlohmann::json shown = nlohmann::json::parse(Ports({"show", "5", "--json"}).out);
  shown["last_robber"] = 150;
  shown["fuel_ore_production"] = 3000;
  shown["fuel_ore_on_hand"] = 30000;
  const std::string input = shown.dump() + "\n";
  const ProgramRun first = Ports({"apply", "-v"}, input);
  ASSERT_EQ(first.status, 0) << first.err;
  const Bytes after = DataFileBytes();
  EXPECT_EQ(Int16At(after, Position(layout::kRobber)), 150);
  EXPECT_EQ(Int16At(after, Position(layout::kOnHand[0])), 30000);
  const ProgramRun second = Ports({"apply", "-v"}, input);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "dockward-ports: line 1, port 5: last_robber_name is shown, not written: "
                        "set last_robber\n"
                        "dockward-ports: apply: 1 line, 0 ports, 0 fields written\n");
  EXPECT_EQ(DataFileBytes(), after);
}

// A record that breaks the rules read back as show gives it changes nothing, and the edit that
// mends it, which no order of typing could make, is taken as a whole.
TEST_F(ApplyPortsE2eTest, ADamagedRecordRoundTripsAndIsMendedAsAWhole) {
  PortFields damaged = OpenPort();
  damaged.on_hand = {30000, 600, 700};
  damaged.production = {100, 200, 300};
  damaged.stored_class = 2;
  file_.SetPort(5, damaged);
  WriteDataFile(file_);
  const Bytes before = DataFileBytes();
  const ProgramRun shown = Ports({"show", "5", "--json"});
  const ProgramRun round = Ports({"apply", "-v"}, shown.out);
  EXPECT_EQ(round.status, 0) << round.err;
  EXPECT_EQ(round.out, "");
  EXPECT_EQ(DataFileBytes(), before);

  const ProgramRun mended =
      Ports({"apply"}, "{\"port\":5,\"fuel_ore_on_hand\":2000,\"fuel_ore_production\":200}\n");
  ASSERT_EQ(mended.status, 0) << mended.err;
  EXPECT_EQ(Int16At(DataFileBytes(), Position(layout::kOnHand[0])), 2000);
  EXPECT_EQ(Int16At(DataFileBytes(), Position(layout::kProduction[0])), 200);
}

TEST_F(ApplyPortsE2eTest, DryRunPrintsTheChangesAndWritesNothing) {
  const ProgramRun run = Ports({"apply", "--dry-run"}, "{\"port\":5,\"class\":7}\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "5\tclass\t4\t7\n");
  EXPECT_EQ(DataFileBytes(), before_);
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
