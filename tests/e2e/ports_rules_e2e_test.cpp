// The one set of rules: each case typed at dockward's prompt and given to dockward-ports set
// has the same outcome (the same refusal, as the editor's own tests state it, or none) and
// leaves the same bytes in the file.

#include "datafile_builder/data_file_builder.h"
#include "e2e/ports_fixture.h"
#include "editor/edit_case.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward::test {
namespace {

// Runs each case twice from an identically built data file, once as keys typed at dockward's
// prompt and once as assignments to dockward-ports set. An accepted case must leave equal bytes
// both ways; a refused one must show the same refusal text in both programs and leave the file as
// it was after set. The table's values are picked against OpenPort, with stock 500, 600, 700 and
// production 100, 200, 300, unless the case's before function changes the port first.
constexpr int kDataRefused = 65;

struct RuleCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  std::string name;
  // Typed at dockward's prompt: each command and answer followed by Enter; "q" follows.
  std::string typed;
  std::vector<std::string> assignments;
  std::string_view refusal; // empty: accepted
  // The default is a port whose class and price changes can be edited; cases about ports with
  // special rules name 1, 2 or 4 instead.
  int port = 10;
  // Changes the port before it is written, to set up a limit that OpenPort doesn't have.
  std::function<void(PortFields&)> before = [](PortFields&) {};
};

// Googletest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << c.name;
}

// The lambda captures copies, as it is called long after this function has returned.
std::function<void(PortFields&)> Production(std::size_t product, std::int16_t amount) {
  return [=](PortFields& port) { port.production[product] = amount; };
}

std::function<void(PortFields&)> OnHand(std::size_t product, std::int16_t amount) {
  return [=](PortFields& port) { port.on_hand[product] = amount; };
}

// The limits come in pairs, the last value accepted and the first refused: production 100 allows a
// stock of 1000 but not 1001. For production the stock is divided by ten and a half goes to the
// even number, so stock 1005 gives 100.5, rounded to 100, and production 100 passes. Near the top
// of 16 bits ten times the production is no longer the limit: 3277 would allow 32770, yet 32761 is
// refused.
std::vector<RuleCase> Cases() {
  // Where the port refuses the command itself, as with the class of port 4, no answer is typed
  // after it.
  return {
      {"NameAbc", "a\rAbc\r", {"name=Abc"}, {}},
      {"NameOfTwenty", "a\r12345678901234567890\r", {"name=12345678901234567890"}, {}},
      {"NameOfBlanks", "a\r   \r", {"name=   "}, {}},
      {"ShipName", "c\rGull Two\r", {"last_ship=Gull Two"}, {}},
      {"Class1", "b\r1\r", {"class=1"}, {}},
      {"Class8", "b\r8\r", {"class=8"}, {}},
      {"ClassItHas", "b\r4\r", {"class=4"}, {}},
      {"Class0", "b\r0\r", {"class=0"}, refusals::kClass},
      {"Class9", "b\r9\r", {"class=9"}, refusals::kClass},
      {"ClassOfStarDock", "b\r", {"class=5"}, refusals::kFixedClassPort, 4},
      {"ClassOfPort1", "b\r", {"class=5"}, refusals::kFixedClassPort, 1},
      {"ClassWithZeroPriceChange",
       "b\r8\r",
       {"class=8"},
       {},
       10,
       [](PortFields& port) {
         // A price change of zero has no sign to turn with the class, so this checks that both
         // programs store the same for it.
         port.price_change = {0, 7, 9};
       }},
      {"RobberNobody", "d\r\r", {"last_robber="}, {}},
      {"Robber2", "d\r2\r", {"last_robber=2"}, {}},
      {"Robber150", "d\r150\r", {"last_robber=150"}, {}},
      {"Robber1", "d\r1\r", {"last_robber=1"}, refusals::kRobber},
      {"Robber151", "d\r151\r", {"last_robber=151"}, refusals::kRobber},
      {"RobberNegative", "d\r-5\r", {"last_robber=-5"}, refusals::kRobber},
      {"OnHandTenTimes", "e\r1000\r", {"fuel_ore_on_hand=1000"}, {}},
      {"OnHandZero", "e\r0\r", {"fuel_ore_on_hand=0"}, {}},
      {"OnHandAboveTenTimes", "e\r1001\r", {"fuel_ore_on_hand=1001"}, refusals::kOnHand},
      {"OnHandNegative", "f\r-1\r", {"organics_on_hand=-1"}, refusals::kOnHand},
      {"OnHandMost", "g\r32760\r", {"equipment_on_hand=32760"}, {}, 10, Production(2, 3276)},
      {"OnHandAboveMost",
       "g\r32761\r",
       {"equipment_on_hand=32761"},
       refusals::kOnHand,
       10,
       Production(2, 3277)},
      {"OnHandOfNegativeProduction",
       "e\r0\r",
       {"fuel_ore_on_hand=0"},
       refusals::kOnHand,
       10,
       Production(0, -1)},
      {"ProductionTenth", "h\r100\r", {"fuel_ore_production=100"}, {}, 10, OnHand(0, 1000)},
      {"ProductionBelowTenth",
       "h\r99\r",
       {"fuel_ore_production=99"},
       refusals::kProduction,
       10,
       OnHand(0, 1000)},
      {"ProductionTenthHalfToEven",
       "i\r100\r",
       {"organics_production=100"},
       {},
       10,
       OnHand(1, 1005)},
      {"ProductionMost", "j\r3270\r", {"equipment_production=3270"}, {}},
      {"ProductionAboveMost", "j\r3271\r", {"equipment_production=3271"}, refusals::kProduction},
      {"PriceChange1", "1\r1\r", {"fuel_ore_price_change=1"}, {}},
      {"PriceChange100", "2\r100\r", {"organics_price_change=100"}, {}},
      {"PriceChangeNegativeClass", "3\r50\r", {"equipment_price_change=50"}, {}},
      {"PriceChange0", "1\r0\r", {"fuel_ore_price_change=0"}, refusals::kPercentage},
      {"PriceChange101", "1\r101\r", {"fuel_ore_price_change=101"}, refusals::kPercentage},
      {"PriceChangeOfStarDock", "2\r50\r", {"organics_price_change=50"}, {}, 4},
      {"PriceChangeOfClass0", "1\r", {"fuel_ore_price_change=50"}, refusals::kNoTradePort, 2},
      // The assignments as a whole, in either order, as typing takes them in the order that
      // passes: each against what the ones before it wrote.
      {"ProductionThenStock",
       "h\r200\re\r2000\r",
       {"fuel_ore_production=200", "fuel_ore_on_hand=2000"},
       {}},
      {"StockThenProduction",
       "h\r200\re\r2000\r",
       {"fuel_ore_on_hand=2000", "fuel_ore_production=200"},
       {}},
      {"StockTooHighForTheProductionWanted",
       "h\r150\re\r2000\r",
       {"fuel_ore_on_hand=2000", "fuel_ore_production=150"},
       refusals::kOnHand},
      {"ClassThenPriceChange", "b\r1\r1\r50\r", {"class=1", "fuel_ore_price_change=50"}, {}},
  };
}

class RulesPortsE2eTest : public PortsE2eTest, public ::testing::WithParamInterface<RuleCase> {
protected:
  // Builds the whole file anew, so calling it again wipes out whatever the run before it wrote.
  void WriteCaseFile(const RuleCase& c) {
    PortFields port = OpenPort();
    c.before(port);
    DataFileBuilder file;
    // Users exist at both ends of the accepted robber numbers, 2 and 150, and for 7, the robber
    // OpenPort starts with.
    file.SetPort(c.port, port)
        .SetUser(2, {"Second"})
        .SetUser(7, {"Seventh"})
        .SetUser(150, {"Last"});
    WriteDataFile(file);
  }
};

TEST_P(RulesPortsE2eTest, TypedAndSetAgree) {
  const RuleCase& c = GetParam();
  WriteCaseFile(c);
  const Bytes before = DataFileBytes();
  const ProgramRun typed = Dockward(c.port, c.typed + "q\r");
  const Bytes after_typing = DataFileBytes();

  // Without this, set would start from what typing left and could agree by changing nothing.
  WriteCaseFile(c);
  std::vector<std::string> arguments = {"set", std::to_string(c.port)};
  arguments.insert(arguments.end(), c.assignments.begin(), c.assignments.end());
  const ProgramRun set = Ports(arguments);
  const Bytes after_set = DataFileBytes();

  // A refusal doesn't end dockward: it goes on to the "q" and exits with 0, so only its output
  // tells the cases apart.
  EXPECT_EQ(typed.status, 0) << typed.out;
  if (c.refusal.empty()) {
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.err, "");
    EXPECT_EQ(after_set, after_typing);
  } else {
    // dockward gives the refusal on standard output, dockward-ports on standard error.
    EXPECT_NE(typed.out.find(c.refusal), std::string::npos) << typed.out;
    EXPECT_EQ(set.status, kDataRefused);
    EXPECT_NE(set.err.find(c.refusal), std::string::npos) << set.err;
    // A refusal writes nothing, also of the assignments around it, which typing would write.
    EXPECT_EQ(after_set, before);
    // With two assignments the typed one before the refusal stays written, such as production 150
    // before stock 2000, so the file is compared only when there was a single one.
    if (c.assignments.size() == 1) {
      EXPECT_EQ(after_typing, before);
    }
  }
}

// Names each test after its case instead of its index, as in
// EveryField/RulesPortsE2eTest.TypedAndSetAgree/OnHandZero.
INSTANTIATE_TEST_SUITE_P(EveryField, RulesPortsE2eTest, ::testing::ValuesIn(Cases()),
                         [](const auto& named) { return named.param.name; });

} // namespace
} // namespace dockward::test
