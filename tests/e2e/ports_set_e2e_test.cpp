// dockward-ports set: the assignments of one port, each checked in order by its field's rule;
// only when all are accepted are the differing bytes written. Stricter than typing.

#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/data_file_layout.h"
#include "e2e/ports_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace dockward::test {
namespace {

// Runs dockward-ports set on a file with port 5 and checks status, messages and the whole data
// file. SetUp keeps the file's bytes in before_. A test that expects a write patches a copy of the
// starting bytes at the positions the layout gives and compares everything, so a stray byte
// elsewhere fails as well; a test that expects a refusal compares with the starting bytes
// directly. Where several writing runs must start alike, the test puts before_ back between them.
constexpr int kUsageError = 64;
constexpr int kDataRefused = 65;
constexpr int kFileNotFound = 53;
constexpr int kPathFileAccess = 75;

class SetPortsE2eTest : public PortsE2eTest {
protected:
  void SetUp() override {
    PortFields port = OpenPort();
    // Stock equal to one day's production, well below the limit: fuel ore holds 100 and may hold
    // 1000.
    port.on_hand = {100, 200, 300};
    DataFileBuilder file;
    file.SetPort(5, port).SetUser(7, {"Seventh"});
    WriteDataFile(file);
    before_ = DataFileBytes();
  }

  // The layout counts a field's offset from the start of the port's record.
  std::size_t Position(layout::Stretch field) const { return layout::PortBase(5) + field.offset; }
  // A name as the editor stores it: its length, its characters, NUL bytes after them.
  void PutName(Bytes& bytes, layout::Stretch length, layout::Stretch text,
               const std::string& name) const {
    PutByteAt(bytes, Position(length), static_cast<std::uint8_t>(name.size()));
    // Runs over the field's full width, not the name's length: "A=B" over "Alpha Base" must also
    // clear the seven characters left of the old name.
    for (std::size_t i = 0; i < text.width; ++i) {
      PutByteAt(bytes, Position(text) + i,
                i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
    }
  }

  Bytes before_;
};

TEST_F(SetPortsE2eTest, WritesExactlyTheFieldsThatChange) {
  // "-0" is taken as plain 0, and without -v an accepted run prints nothing.
  const ProgramRun run = Ports({"set", "5", "fuel_ore_on_hand=-0", "class=8",
                                "equipment_production=3270", "last_robber=150"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  Bytes expected = before_;
  PutInt16At(expected, Position(layout::kOnHand[0]), 0);
  PutInt16At(expected, Position(layout::kStoredClass), 8);
  // Class 8 makes all three price changes negative: 10 and 25 turn to -10 and -25, while the third
  // is -5 already and keeps its bytes.
  PutInt16At(expected, Position(layout::kPriceChange[0]), -10);
  PutInt16At(expected, Position(layout::kPriceChange[1]), -25);
  PutInt16At(expected, Position(layout::kProduction[2]), 3270);
  // Accepted although SetUp gives only user 7 a record of its own: the number's range decides.
  PutInt16At(expected, Position(layout::kRobber), 150);
  EXPECT_EQ(DataFileBytes(), expected);
}

TEST_F(SetPortsE2eTest, StoresANameWithNulBytesAfterIt) {
  const ProgramRun run = Ports({"set", "5", "name=\u2591\u00e9 \u00a0", "last_ship=Gull"});
  ASSERT_EQ(run.status, 0) << run.err;
  Bytes expected = before_;
  // The argument is eight bytes of UTF-8 but four characters, stored as one byte each in code page
  // 437, so the length byte is 4.
  PutName(expected, layout::kPortNameLength, layout::kPortName, "\xb0\x82 \xff");
  PutName(expected, layout::kShipNameLength, layout::kShipName, "Gull");
  EXPECT_EQ(DataFileBytes(), expected);
}

// Everything after the first "=" is the value.
TEST_F(SetPortsE2eTest, AValueMayHoldAnEqualsSign) {
  // The second assignment has "=" as its whole value.
  const ProgramRun run = Ports({"set", "5", "name=A=B", "last_ship=="});
  ASSERT_EQ(run.status, 0) << run.err;
  Bytes expected = before_;
  PutName(expected, layout::kPortNameLength, layout::kPortName, "A=B");
  PutName(expected, layout::kShipNameLength, layout::kShipName, "=");
  EXPECT_EQ(DataFileBytes(), expected);
}

// The assignments as one wanted state: in any order, the later of a field's over the earlier.
TEST_F(SetPortsE2eTest, TheAssignmentsAreCheckedAsAWhole) {
  // A stock of 30000 is exactly ten times the last production given, 3000. Against the file's 200
  // or the earlier 7 it would be refused, so this passes only if the stock is checked against the
  // final values.
  const ProgramRun run = Ports({"set", "5", "organics_on_hand=30000", "organics_production=7",
                                "organics_production=3000", "class=8", "fuel_ore_price_change=50"});
  ASSERT_EQ(run.status, 0) << run.err;
  Bytes expected = before_;
  PutInt16At(expected, Position(layout::kOnHand[1]), 30000);
  PutInt16At(expected, Position(layout::kProduction[1]), 3000);
  PutInt16At(expected, Position(layout::kStoredClass), 8);
  // The percentage is given without a sign; class 8 supplies it, so 50 is stored as -50.
  PutInt16At(expected, Position(layout::kPriceChange[0]), -50);
  PutInt16At(expected, Position(layout::kPriceChange[1]), -25);
  PutInt16At(expected, Position(layout::kPriceChange[2]), -5);
  EXPECT_EQ(DataFileBytes(), expected);
}

// Each assignment goes through its rule as typing does, also with the value shown: the class a
// port shows mends a stored class that disagrees, and -v and --dry-run say so.
TEST_F(SetPortsE2eTest, TheClassShownMendsTheStoredClass) {
  PortFields port = OpenPort();
  // The signs of the price changes still say class 4, which is what the port shows, while the
  // stored number says 2.
  port.stored_class = 2;
  DataFileBuilder file;
  file.SetPort(5, port);
  WriteDataFile(file);
  const Bytes damaged = DataFileBytes();
  const ProgramRun dry = Ports({"set", "5", "class=4", "--dry-run"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  // Old and new are both the class shown, hence 4 and 4. The line is printed all the same, because
  // the stored class goes from 2 to 4.
  EXPECT_EQ(dry.out, "5\tclass\t4\t4\n");
  EXPECT_EQ(DataFileBytes(), damaged);
  const ProgramRun run = Ports({"set", "5", "class=4", "-v"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "5\tclass\t4\t4\n");
  Bytes expected = damaged;
  PutInt16At(expected, Position(layout::kStoredClass), 4);
  EXPECT_EQ(DataFileBytes(), expected);
}

// The glyphs of the control keys that dockward types as characters: stored as the bytes that
// typing them stores, through set and apply alike.
TEST_F(SetPortsE2eTest, TheControlKeysGlyphsStoreTheBytesTypingStores) {
  // The literal is split after \x01 because B is a hexadecimal digit and would be read as part of
  // the escape.
  ASSERT_EQ(Dockward(5, "a\r\x01"
                        "B\x1a\x04\rq\r")
                .status,
            0);
  const Bytes typed = DataFileBytes();
  Bytes expected = before_;
  PutName(expected, layout::kPortNameLength, layout::kPortName,
          "\x01"
          "B\x1a\x04");
  // Typing is the measure for the two runs below, so it must first be right itself.
  ASSERT_EQ(typed, expected);
  // Puts the old name back; otherwise the next run would find the wanted bytes in place and pass
  // without writing.
  WriteFileBytes(DataFilePath(), before_);
  const ProgramRun set = Ports({"set", "5", "name=\u263aB\u2192\u2666"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(DataFileBytes(), typed);
  WriteFileBytes(DataFilePath(), before_);
  const ProgramRun applied = Ports({"apply"}, "{\"port\":5,\"name\":\"\u263aB\u2192\u2666\"}\n");
  ASSERT_EQ(applied.status, 0) << applied.err;
  EXPECT_EQ(DataFileBytes(), typed);
}

TEST_F(SetPortsE2eTest, NobodyIsAnEmptyRobberOr0) {
  for (const std::string nobody : {"last_robber=", "last_robber=0"}) {
    SCOPED_TRACE(nobody);
    // Brings robber 7 back, as the second round would otherwise start with the 0 it is meant to
    // store.
    WriteFileBytes(DataFilePath(), before_);
    const ProgramRun run = Ports({"set", "5", nobody});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Int16At(DataFileBytes(), Position(layout::kRobber)), 0);
  }
}

// One refused assignment among accepted ones: each refusal is told, in the order of the record
// screen, and nothing is written.
TEST_F(SetPortsE2eTest, ARefusalWritesNothing) {
  // Only two of the four are refused: 1001 is above ten times 100, and there is no class 9.
  // Organics at 2000 is exactly ten times 200 and passes, as does the name, yet neither is
  // written. The stock is given before the class, but the class is reported first.
  const ProgramRun run =
      Ports({"set", "5", "name=Beta", "fuel_ore_on_hand=1001", "class=9", "organics_on_hand=2000"});
  EXPECT_EQ(run.status, kDataRefused);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Lines(run.err),
            (std::vector<std::string>{
                "dockward-ports: port 5: class 9 is not a class from 1 to 8: Invalid Port Class "
                "(1-8 only)",
                "dockward-ports: port 5: fuel_ore_on_hand 1001 is more than ten times "
                "fuel_ore_production 100: It must be at least 0 and no greater than ten times the "
                "daily production.",
                "dockward-ports: set: 2 assignments refused, nothing written",
            }));
  EXPECT_EQ(DataFileBytes(), before_);
}

TEST_F(SetPortsE2eTest, RefusesWhatTypingWouldTakeButAScriptShouldNot) {
  // The numbers fail by their form (a fraction, trailing letters, a plus sign, a blank, nothing at
  // all, hexadecimal) or by leaving 16 bits. The names fail by length, 0 or 21 characters, by
  // characters that can't be stored, such as a tab, 127 or U+4E00, or by bytes that are not UTF-8:
  // \xff never occurs in it, and \xc3 needs a second byte.
  const std::vector<std::string> assignments = {
      "fuel_ore_on_hand=1.5",
      "fuel_ore_on_hand=5x",
      "fuel_ore_on_hand=+5",
      "fuel_ore_on_hand= 5",
      "fuel_ore_on_hand=",
      "fuel_ore_on_hand=40000",
      "fuel_ore_on_hand=-40000",
      "fuel_ore_on_hand=&H10",
      "class=abc",
      "last_robber=1.6",
      "name=",
      "name=123456789012345678901",
      "name=\u263b",
      "name=a\tb",
      "name=\x7f",
      "name=\xff",
      "last_ship=\xc3",
      "name=\u4e00",
  };
  // One run for each, so that no refusal can hide behind another.
  for (const std::string& assignment : assignments) {
    SCOPED_TRACE(assignment);
    const ProgramRun run = Ports({"set", "5", assignment});
    EXPECT_EQ(run.status, kDataRefused);
    // The message must name the field, which is the part of the assignment before the "=".
    EXPECT_TRUE(run.err.starts_with(
        "dockward-ports: port 5: " + assignment.substr(0, assignment.find('=')) + " "))
        << run.err;
    EXPECT_EQ(DataFileBytes(), before_);
  }
}

TEST_F(SetPortsE2eTest, DryRunPrintsTheChangesAndWritesNothing) {
  // Port, field, old and new value, separated by tabs; names are quoted, with a backslash before a
  // quote inside. The class takes one line, although changing it to 8 also turns signs of the
  // price changes.
  const std::vector<std::string> changes = {"5\tname\t\"Alpha Base\"\t\"Beta \\\"B\\\"\"",
                                            "5\tclass\t4\t8", "5\tfuel_ore_on_hand\t100\t50"};
  // Options may stand before the port or between the assignments, and -v together with --dry-run
  // prints each change once.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"set", "5", "name=Beta \"B\"", "class=8", "fuel_ore_on_hand=50", "--dry-run"},
           {"set", "--dry-run", "5", "-v", "name=Beta \"B\"", "class=8", "fuel_ore_on_hand=50"}}) {
    const ProgramRun run = Ports(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(run.out), changes);
    EXPECT_EQ(DataFileBytes(), before_);
  }
  // Comes last because it writes: the runs above need the original values as their old ones.
  const ProgramRun verbose =
      Ports({"set", "5", "name=Beta \"B\"", "--verbose", "class=8", "fuel_ore_on_hand=50"});
  ASSERT_EQ(verbose.status, 0) << verbose.err;
  EXPECT_EQ(Lines(verbose.out), changes);
  EXPECT_NE(DataFileBytes(), before_);
}

TEST_F(SetPortsE2eTest, AWrongCommandLineIs64) {
  // Status 64 is for a command line that can't be understood: a missing port or assignment, a port
  // outside 1 to 400, a field that can't be set, no "=", or an option set doesn't take. A known
  // field with a bad value, such as class=9, gives 65 instead.
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"set"},
                                             {"set", "5"},
                                             {"set", "0", "class=5"},
                                             {"set", "401", "class=5"},
                                             {"set", "all", "class=5"},
                                             {"set", "5", "colour=5"},
                                             {"set", "5", "class"},
                                             {"set", "5", "last_robber_name=x"},
                                             {"set", "5", "class=5", "--json"}}) {
    // The third word tells the cases apart; the two shorter command lines have none and use their
    // last word.
    SCOPED_TRACE(arguments.size() > 2 ? arguments[2] : arguments.back());
    const ProgramRun run = Ports(arguments);
    EXPECT_EQ(run.status, kUsageError);
    EXPECT_TRUE(run.err.starts_with("dockward-ports: ")) << run.err;
    EXPECT_EQ(DataFileBytes(), before_);
  }
}

TEST_F(SetPortsE2eTest, AMissingDataFileIs53AndIsNotCreated) {
  std::filesystem::remove(DataFilePath());
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"set", "5", "class=5"}, {"show", "5"}, {"check"}, {"apply", "-"}}) {
    // The input line is meant for apply; the other subcommands get it too, which keeps the loop
    // uniform.
    const ProgramRun run = Ports(arguments, "{\"port\":5}\n");
    EXPECT_EQ(run.status, kFileNotFound);
    EXPECT_TRUE(run.err.starts_with("dockward-ports: ")) << run.err;
    // Opening for writing must not leave an empty data file behind. The captured streams lie in
    // another directory and don't count here.
    EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
  }
}

TEST_F(SetPortsE2eTest, AReadOnlyDataFileIsShownButNotWritten) {
  // Permission bits don't hold back the superuser, so the write below would succeed.
  if (geteuid() == 0) {
    GTEST_SKIP() << "the superuser may write a read-only file";
  }
  // Replaces all permission bits, leaving the owner nothing but reading.
  std::filesystem::permissions(DataFilePath(), std::filesystem::perms::owner_read);
  EXPECT_EQ(Ports({"show", "5"}).status, 0);
  // A dry run needs no more than reading, so it must not fail for want of write access.
  EXPECT_EQ(Ports({"set", "5", "class=5", "--dry-run"}).status, 0);
  const ProgramRun run = Ports({"set", "5", "class=5"});
  EXPECT_EQ(run.status, kPathFileAccess);
  EXPECT_EQ(DataFileBytes(), before_);
}

} // namespace
} // namespace dockward::test
