// Runs that must hold for the program of every build, on the machine it was built for or under
// an emulator (Wine, qemu): a script with every kind of edit, in CR LF lines, giving the same
// bytes out and the same data file as on Linux; and a short run on a terminal, which starts
// on a cleared screen, since a console that keeps its own model of the screen (Wine's) knows
// nothing of what stood on the terminal before.

#include "e2e/dockward_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace dockward::test {
namespace {

// Longer than the program's pause before it waits for the key that ends the run.
constexpr int kLongerThanTheReturnPauseMs = 800;
// Time enough for a program that runs under an emulator.
constexpr int kEmulatedRunMs = 20000;

// Port 5 before the runs: class 7, since every price change is positive.
PortFields Port() {
  PortFields port;
  port.name = "Alpha Base";
  port.last_ship = "Star Runner";
  port.stored_class = 7;
  port.on_hand = {0, 200, 300};
  port.production = {50, 60, 70};
  port.price_change = {5, 7, 9};
  return port;
}

ShownRecord Shown() {
  ShownRecord shown;
  shown.name = "Alpha Base";
  shown.port_class = 7;
  shown.last_ship = "Star Runner";
  shown.robber = "Nobody";
  shown.on_hand = {0, 200, 300};
  shown.production = {50, 60, 70};
  shown.price_change = {5, 7, 9};
  return shown;
}

// ---------------------------------------------------------------------------------------------
// A script

class EveryEditScriptE2eTest : public DockwardTest {
protected:
  // Runs the program with the script as standard input and a file as standard output, and
  // gives its exit status.
  int Run(std::string_view script) {
    WriteFileBytes(streams_.File("in"), Bytes(script.begin(), script.end()));
    Start({std::to_string(kPort)}, Redirection::File(streams_.File("in")),
          Redirection::File(streams_.File("out")));
    return screen_.WaitForExit(kEmulatedRunMs);
  }

  std::string Output() const {
    const Bytes bytes = ReadFileBytes(streams_.File("out"));
    return std::string(bytes.begin(), bytes.end());
  }

  TempDir streams_;
};

// Every kind of edit once, names with code page 437 bytes among them, from a script with
// CR LF line ends: only the edited fields change, to the bytes the edits give.
TEST_F(EveryEditScriptE2eTest, EveryKindOfEditWritesTheSameFields) {
  const std::string name = "Caf\x82 R\x94yal";
  WriteDataFile(DataFileBuilder().SetPort(kPort, Port()).SetUser(42, {"Blackbeard"}));
  const std::string script = "a\r\n" + name +
                             "\r\nb\r\n3\r\nc\r\nNova\r\nd\r\n42\r\ne\r\n400\r\nh\r\n45\r\n"
                             "1\r\n15\r\nq\r\n";
  ASSERT_EQ(Run(script), 0) << Output();

  PortFields expected = Port();
  // A name is stored with NUL bytes after it.
  expected.name = StoredText(name, std::nullopt, '\0');
  expected.last_ship = StoredText("Nova", std::nullopt, '\0');
  expected.robber = 42;
  expected.stored_class = 3;
  expected.on_hand[0] = 400;
  expected.production[0] = 45;
  expected.price_change = {15, -7, -9};
  EXPECT_EQ(
      DiffRanges(DataFileBuilder().SetPort(kPort, expected).SetUser(42, {"Blackbeard"}).Build(),
                 DataFileBytes()),
      std::vector<std::size_t>{});

  ShownRecord last;
  last.name = name;
  last.port_class = 3;
  last.last_ship = "Nova";
  last.robber = Padded("Blackbeard", 40);
  last.on_hand = {400, 200, 300};
  last.production = {45, 60, 70};
  last.price_change = {15, 7, 9};
  const std::string output = Output();
  EXPECT_TRUE(output.starts_with(RecordScreenBytes(Shown()))) << output;
  EXPECT_TRUE(output.ends_with(RecordScreenBytes(last) + std::string(kCommandPrompt) + "\r\n"))
      << output;
  EXPECT_EQ(CountOf(output, kCommandPrompt), 8);
}

TEST_F(EveryEditScriptE2eTest, ARefusedAnswerChangesNothing) {
  WriteDataFile(Port());
  const Bytes before = DataFileBytes();
  ASSERT_EQ(Run("b\n9\ne\n501\nq\n"), 0) << Output();

  EXPECT_EQ(CountOf(Output(), "\r\nInvalid Port Class (1-8 only)\r\n"), 1) << Output();
  EXPECT_EQ(CountOf(Output(),
                    "\r\nIt must be at least 0 and no greater than ten times the daily production."
                    "\r\n"),
            1)
      << Output();
  EXPECT_EQ(DataFileBytes(), before);
}

// ---------------------------------------------------------------------------------------------
// A terminal

// The pieces of a record screen's row up to its last character that is not a blank: a
// console may leave trailing blanks unwritten and erase the rest of the row instead.
Pieces Field(std::string_view key, std::string_view label, bool text_field,
             std::string_view value) {
  return LabelPieces(key, label, text_field) + Value(value);
}

using ConsoleRunE2eTest = DockwardTest;

TEST_F(ConsoleRunE2eTest, ShowsTheRecordInColourAndWritesAnEdit) {
  WriteDataFile(Port());
  StartAtPrompt();

  EXPECT_TRUE(RowIsBlank(screen_, 1));
  EXPECT_TRUE(RowStartsWith(screen_, 2, Field("A", "PortName", true, "Alpha Base")));
  EXPECT_TRUE(RowStartsWith(screen_, 3, Field("B", "Class", false, " 7")));
  EXPECT_TRUE(RowStartsWith(screen_, 4, Field("C", "Last Ship to Port", true, "Star Runner")));
  EXPECT_TRUE(RowStartsWith(screen_, 5, Field("D", "Last Robbed By", true, "Nobody")));
  EXPECT_TRUE(RowStartsWith(screen_, 6, Field("E", "Ore On Hand", false, " 0")));
  EXPECT_TRUE(RowStartsWith(screen_, 10, Field("H", "Ore Production/Day", false, " 50")));
  EXPECT_TRUE(RowStartsWith(screen_, 15, Field("1", "Fuel Ore", false, " 5")));
  EXPECT_TRUE(RowStartsWith(screen_, 17, CommandPromptPieces()));
  EXPECT_TRUE(screen_.CursorVisible());

  TypeLine("e");
  EXPECT_TRUE(
      RowInColour(screen_, 18, "How much Fuel Ore should this port have available to trade?", 10));
  // 400, then Home and 5 over its first digit, then End: 500.
  TypeKeys("400", 3);
  TypeKeys(keys::kHome, 1);
  TypeKeys("5", 1);
  TypeKeys(keys::kEnd, 1);
  EXPECT_TRUE(RowStartsWith(screen_, 20, {{" > ", 1}, {"500", 11}}));
  TypeKeys(keys::kEnter, 1);

  const int row = LastRowStartingWith(screen_, "[E] Ore On Hand :");
  ASSERT_GT(row, 6) << screen_.TrimmedScreenText();
  EXPECT_TRUE(RowStartsWith(screen_, row, Field("E", "Ore On Hand", false, " 500")));
  screen_.Type("q\r");
  ASSERT_EQ(screen_.WaitForExit(kEmulatedRunMs), 0) << screen_.TrimmedScreenText();
  // The console is put back: the cursor, hidden while the program printed, shows again.
  EXPECT_TRUE(screen_.CursorVisible());

  PortFields expected = Port();
  expected.on_hand[0] = 500;
  EXPECT_EQ(DiffRanges(DataFileBuilder().SetPort(kPort, expected).Build(), DataFileBytes()),
            std::vector<std::size_t>{});
}

TEST_F(ConsoleRunE2eTest, TheBreakKeyEndsTheRunAfterAKeyPress) {
  WriteDataFile(Port());
  const Bytes before = DataFileBytes();
  StartAtPrompt();
  TypeKeys("e", 1);
  screen_.Type(keys::kCtrlC);
  ASSERT_TRUE(screen_.WaitForText("Hit any key to return to system", kEmulatedRunMs))
      << screen_.TrimmedScreenText();

  EXPECT_TRUE(RowStartsWith(screen_, 17, CommandPromptPieces() + Pieces{{"e", 14}}));
  EXPECT_NE(screen_.RowText(17).find("e*Break*"), std::string::npos) << screen_.RowText(17);
  // Keys typed during the short pause before the wait are thrown away.
  EXPECT_EQ(screen_.WaitForExit(kLongerThanTheReturnPauseMs), PtyScreen::kStillRunning);
  screen_.Type("x");
  ASSERT_EQ(screen_.WaitForExit(kEmulatedRunMs), 0) << screen_.TrimmedScreenText();
  EXPECT_EQ(DataFileBytes(), before);
}

} // namespace
} // namespace dockward::test
