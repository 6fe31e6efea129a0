// dockward-ports show: the table for people and the JSON Lines for scripts, both with the
// values of the record screen, the damaged ones included; show reads and never writes.

#include "datafile_builder/data_file_builder.h"
#include "e2e/ports_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace dockward::test {
namespace {

constexpr int kUsageError = 64;

class ShowPortsE2eTest : public PortsE2eTest {
protected:
  // Port 5 holds ordinary values and port 6 extreme ones; a test that needs another port adds it
  // to file_ and writes the data file again.
  void SetUp() override {
    PortFields port;
    port.name = "Alpha Base";
    port.last_ship = "Star Runner";
    port.stored_class = 3;
    port.on_hand = {100, 200, 300};
    port.production = {10, 20, 30};
    // The signs decide the class that show prints, not stored_class: minus, minus, plus is class
    // 1. The amounts are printed without their sign, so -10 and -25 come out as 10 and 25.
    port.price_change = {-10, -25, 5};
    port.robber = 150;
    // Damaged: a length byte beyond the field, the one magnitude that stays negative, and a
    // robber who is no user the screen names.
    PortFields damaged;
    damaged.name = StoredText("ABCDEFGHIJKLMNOPQRST", 25);
    damaged.last_ship = StoredText("", 0);
    damaged.on_hand = {-32768, 0, 32767};
    // Zero counts like a positive change for the class: minus, zero, plus makes port 6 class 6.
    damaged.price_change = {-32768, 0, 7};
    damaged.robber = 300;
    file_.SetPort(5, port).SetPort(6, damaged).SetUser(150, {"Last Named User"});
    WriteDataFile(file_);
  }

  DataFileBuilder file_;
};

TEST_F(ShowPortsE2eTest, JsonLinesHoldTheValuesOfTheRecordScreen) {
  // Taken before the run and compared after it, so that a show that altered even one byte would
  // fail.
  const Bytes before = DataFileBytes();
  const ProgramRun run = Ports({"show", "5-6", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Compared as text, not parsed, so the order of the keys and the absence of blanks between them
  // are checked too.
  EXPECT_EQ(Lines(run.out),
            (std::vector<std::string>{
                R"({"port":5,"name":"Alpha Base","class":1,"last_ship":"Star Runner",)"
                R"("last_robber":150,"last_robber_name":"Last Named User",)"
                R"("fuel_ore_on_hand":100,"organics_on_hand":200,"equipment_on_hand":300,)"
                R"("fuel_ore_production":10,"organics_production":20,"equipment_production":30,)"
                R"("fuel_ore_price_change":10,"organics_price_change":25,)"
                R"("equipment_price_change":5})",
                R"({"port":6,"name":"ABCDEFGHIJKLMNOPQRST","class":6,"last_ship":"",)"
                R"("last_robber":300,"last_robber_name":null,)"
                R"("fuel_ore_on_hand":-32768,"organics_on_hand":0,"equipment_on_hand":32767,)"
                R"("fuel_ore_production":0,"organics_production":0,"equipment_production":0,)"
                R"("fuel_ore_price_change":-32768,"organics_price_change":0,)"
                R"("equipment_price_change":7})",
            }));
  EXPECT_EQ(DataFileBytes(), before);
}

TEST_F(ShowPortsE2eTest, ClassesOfPorts1To4GoByTheirNumber) {
  const ProgramRun run = Ports({"show", "1-4", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<int> classes;
  for (const std::string& line : Lines(run.out)) {
    classes.push_back(nlohmann::json::parse(line).at("class").get<int>());
  }
  // Price changes play no part here: port 7 of the table test, which sets none either, shows class
  // 7, while ports 1 to 3 show 0 and port 4 shows 9.
  EXPECT_EQ(classes, (std::vector<int>{0, 0, 0, 9}));
}

TEST_F(ShowPortsE2eTest, ListsNamePortsInPortOrderOnce) {
  struct Case {
    std::string list;
    std::vector<int> ports;
  };
  // Port 5 stands three times in the third list, twice alone and once within 4-5, and still gives
  // one line.
  const std::vector<Case> cases = {
      {"17", {17}},
      {"1-3,17,200-203", {1, 2, 3, 17, 200, 201, 202, 203}},
      {"5,3,5,4-5", {3, 4, 5}},
      {"399-400", {399, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const ProgramRun run = Ports({"show", c.list, "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<int> ports;
    for (const std::string& line : Lines(run.out)) {
      ports.push_back(nlohmann::json::parse(line).at("port").get<int>());
    }
    EXPECT_EQ(ports, c.ports);
  }
  const ProgramRun all = Ports({"show", "all", "--json"});
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(Lines(all.out).size(), 400U);
}

TEST_F(ShowPortsE2eTest, RefusesAListOutsideThePorts) {
  // 3-1 runs backwards and 1-401 has only its far end outside; a single bad item refuses the whole
  // list, so nothing is printed for the valid ports in it.
  for (const std::string list : {"0", "401", "3-1", "1,,2", "a", "", "5-", "-5", "1-401", "5 "}) {
    SCOPED_TRACE(list);
    const ProgramRun run = Ports({"show", list});
    EXPECT_EQ(run.status, kUsageError);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("dockward-ports: ")) << run.err;
  }
}

// Each line within 80 columns, the name as the console's glyphs: no byte of the file reaches
// the terminal as a control character.
TEST_F(ShowPortsE2eTest, TableFitsEightyColumnsWithoutControlCharacters) {
  PortFields port;
  // The explicit length of 15 keeps the NUL and the Z after it, where a plain C string would end.
  port.name = StoredText(std::string("\x01\x1b[2J\x7f\x08\xb0\xdb\r\n\t\x07\0Z", 15));
  // -32768 is the widest a 16-bit number gets, six characters, so this row puts the most strain on
  // the width.
  port.on_hand = {-32768, -32768, -32768};
  port.production = {-32768, -32768, -32768};
  file_.SetPort(7, port);
  WriteDataFile(file_);
  const ProgramRun run = Ports({"show", "5,7"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // The header and two ports: a line feed let through from the name would add a line.
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_TRUE(lines[0].starts_with("PORT")) << lines[0];
  EXPECT_EQ(lines[1].substr(0, 28), "   5  1 Alpha Base          ");
  EXPECT_NE(lines[1].find("100    200    300      10      20      30"), std::string::npos);
  EXPECT_EQ(lines[2].substr(0, 8), "   7  7 ");
  // The NUL shows as the blank before Z.
  EXPECT_TRUE(lines[2].find("\u263A\u2190[2J\u2302\u25D8\u2591\u2588\u266A\u25D9\u25CB\u2022 Z") !=
              std::string::npos)
      << lines[2];
  for (const std::string& line : lines) {
    std::size_t columns = 0;
    for (const char c : line) {
      EXPECT_GE(static_cast<unsigned char>(c), 32) << line;
      columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    EXPECT_LE(columns, 80U) << line;
  }
}

} // namespace
} // namespace dockward::test
