// dockward-ports diff: the writable values in which another data file differs, as the lines
// that apply reads, and what apply then makes of them, with the whole files compared.

#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/data_file_layout.h"
#include "e2e/ports_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward::test {
namespace {

constexpr int kFoundSomething = 1;
constexpr int kDataRefused = 65;
constexpr int kInputMissing = 66;

// A name as dockward writes it: NUL bytes after its characters.
StoredText Written(const char* name) {
  return StoredText(name, std::nullopt, '\0');
}

// The open port, its names as dockward writes them, so that a name put back comes back with
// every byte.
PortFields WrittenPort() {
  PortFields port = OpenPort();
  port.name = Written("Alpha Base");
  port.last_ship = Written("Star Runner");
  return port;
}

// Ports 5, 6 and 7 open to every edit; in the other file port 5 has another name, class,
// ship and robber, port 6 stocks beyond ten times its old productions with the productions
// grown to match, port 7 smaller stocks and productions and other price changes.
class DiffPortsE2eTest : public PortsE2eTest {
protected:
  void SetUp() override {
    DataFileBuilder here;
    DataFileBuilder other;
    for (const int port : {5, 6, 7}) {
      here.SetPort(port, WrittenPort());
    }
    PortFields renamed = WrittenPort();
    renamed.name = Written("Zeta Point");
    renamed.last_ship = Written("Gull");
    renamed.stored_class = 2;
    renamed.price_change = {-10, 25, -5};
    renamed.robber = 9;
    PortFields grown = WrittenPort();
    grown.on_hand = {5000, 6000, 7000};
    grown.production = {500, 600, 700};
    PortFields shrunk = WrittenPort();
    shrunk.on_hand = {5, 6, 7};
    shrunk.production = {1, 2, 3};
    shrunk.price_change = {99, 1, -100};
    other.SetPort(5, renamed).SetPort(6, grown).SetPort(7, shrunk);
    WriteDataFile(here);
    other.WriteTo(dir_.File("other.dat"));
    here_ = DataFileBytes();
    other_ = ReadFileBytes(dir_.File("other.dat"));
  }

  Bytes here_;
  Bytes other_;
};

std::vector<std::string> LinesToOther() {
  return {
      R"({"port":5,"name":"Zeta Point","class":2,"last_ship":"Gull","last_robber":9})",
      R"({"port":6,"fuel_ore_on_hand":5000,"organics_on_hand":6000,"equipment_on_hand":7000,)"
      R"("fuel_ore_production":500,"organics_production":600,"equipment_production":700})",
      R"({"port":7,"fuel_ore_on_hand":5,"organics_on_hand":6,"equipment_on_hand":7,)"
      R"("fuel_ore_production":1,"organics_production":2,"equipment_production":3,)"
      R"("fuel_ore_price_change":99,"organics_price_change":1,"equipment_price_change":100})",
  };
}

// And its output, given to apply as diff | apply does, changes nothing and succeeds.
TEST_F(DiffPortsE2eTest, AFileAgainstItselfOrItsCopyDiffersInNothing) {
  WriteFileBytes(dir_.File("copy.dat"), here_);
  for (const std::string other : {"cxdata.dat", "copy.dat"}) {
    const ProgramRun run = Ports({"diff", other});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const ProgramRun applied = Ports({"apply"}, run.out);
    EXPECT_EQ(applied.status, 0) << applied.err;
  }
  EXPECT_EQ(DataFileBytes(), here_);
}

// Exactly the keys that differ, in the order of the record screen, and apply, which checks a
// port's wanted state as a whole, makes this file the other one byte for byte: a stock beyond
// ten times the old production among them.
TEST_F(DiffPortsE2eTest, GivesEveryDifferingKeyAndApplyMakesTheFilesTheSame) {
  const ProgramRun run = Ports({"diff", "other.dat"});
  EXPECT_EQ(run.status, kFoundSomething) << run.err;
  EXPECT_EQ(Lines(run.out), LinesToOther());
  EXPECT_EQ(DataFileBytes(), here_);
  const ProgramRun applied = Ports({"apply"}, run.out);
  ASSERT_EQ(applied.status, 0) << applied.err;
  EXPECT_EQ(DataFileBytes(), other_);
  EXPECT_EQ(Ports({"diff", "other.dat"}).status, 0);
}

// The lines that make the other file like this one: applied there, it is this one.
TEST_F(DiffPortsE2eTest, ReverseGivesTheWayFromTheOtherFile) {
  const ProgramRun run = Ports({"diff", "--reverse", "other.dat"});
  EXPECT_EQ(run.status, kFoundSomething) << run.err;
  std::filesystem::create_directory(dir_.File("copy"));
  WriteFileBytes(dir_.File("copy/cxdata.dat"), other_);
  const ProgramRun applied = Ports({"-C", "copy", "apply"}, run.out);
  ASSERT_EQ(applied.status, 0) << applied.err;
  EXPECT_EQ(ReadFileBytes(dir_.File("copy/cxdata.dat")), here_);
  EXPECT_EQ(DataFileBytes(), here_);
}

TEST_F(DiffPortsE2eTest, PortsLimitIt) {
  const ProgramRun run = Ports({"diff", "other.dat", "6,7-9"});
  EXPECT_EQ(run.status, kFoundSomething) << run.err;
  const std::vector<std::string> all = LinesToOther();
  EXPECT_EQ(Lines(run.out), std::vector<std::string>(all.begin() + 1, all.end()));
  const ProgramRun none = Ports({"diff", "other.dat", "8-400"});
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out, "");
}

// A value of the other file that the rules refuse is given all the same; apply refuses it, and
// with it the whole input.
TEST_F(DiffPortsE2eTest, AValueThatBreaksARuleIsRefusedByApply) {
  DataFileBuilder other;
  PortFields damaged = WrittenPort();
  damaged.robber = 151;
  PortFields grown = WrittenPort();
  grown.production = {101, 200, 300};
  other.SetPort(5, damaged).SetPort(6, grown).SetPort(7, WrittenPort());
  other.WriteTo(dir_.File("damaged.dat"));
  const ProgramRun run = Ports({"diff", "damaged.dat"});
  EXPECT_EQ(run.status, kFoundSomething) << run.err;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{R"({"port":5,"last_robber":151})",
                                                      R"({"port":6,"fuel_ore_production":101})"}));
  const ProgramRun applied = Ports({"apply"}, run.out);
  EXPECT_EQ(applied.status, kDataRefused);
  EXPECT_EQ(Lines(applied.err).at(0),
            "dockward-ports: line 1, port 5: last_robber 151 is not a user number from 2 to 150: "
            "Must be a usernumber from 2 to 150.");
  EXPECT_EQ(DataFileBytes(), here_);
}

TEST_F(DiffPortsE2eTest, AnOtherFileThatCantBeReadIsRefused) {
  WriteFileBytes(dir_.File("short.dat"),
                 Bytes(other_.begin(), other_.begin() + layout::PortBase(7) + 100));
  std::filesystem::create_directory(dir_.File("folder"));
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string said;
  };
  const std::vector<Case> cases = {
      {{"diff", "missing.dat"},
       kInputMissing,
       "dockward-ports: diff: missing.dat: File not found (error 53)\n"},
      {{"diff", "short.dat"},
       kDataRefused,
       "dockward-ports: diff: short.dat: too short to hold port 7 of a data file\n"},
      {{"diff", "folder"}, kInputMissing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    const ProgramRun run = Ports(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    if (!c.said.empty()) {
      EXPECT_EQ(run.err, c.said);
    }
    EXPECT_TRUE(run.err.starts_with("dockward-ports: diff: " + c.arguments[1] + ": ")) << run.err;
  }
  const ProgramRun fits = Ports({"diff", "short.dat", "1-6"});
  EXPECT_EQ(fits.status, kFoundSomething) << fits.err;
  EXPECT_EQ(DataFileBytes(), here_);
}

} // namespace
} // namespace dockward::test
