/*
 * Checks CheckWantedPort, which judges a port record as a set of wanted fields would leave it, not
 * one field at a time. Each case starts from the bytes of TradingPort, adjusted by the case, and
 * gathers its wanted values in a WantedPort. The verdict must then hold the expected refusals in
 * order and a record that differs from the stored one only where the case says. Cases supplies the
 * table, and googletest runs the one test body once for each entry.
 */
#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/data_file_layout.h"
#include "dockward_ports/script_format/wanted_state.h"
#include "dockward_ports/trading_port.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace dockward::ports {
namespace {

namespace layout = test::layout;

struct WantedCase {
  // Becomes part of the test's name, so it must be unique and hold only letters and digits.
  std::string name;
  std::int16_t port;
  // Edits the sound record before it is turned into the stored bytes, for cases that need another
  // starting point.
  std::function<void(test::PortFields&)> before;
  std::vector<std::pair<std::string, std::string>> wanted; // field, value
  // The 16-bit fields that differ afterwards, with their new values; none when refused.
  std::vector<std::pair<layout::Stretch, std::int16_t>> changed;
  // The start of each refusal's text, in order.
  std::vector<std::string> refusals;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WantedCase; a failing case is then printed by its name.
void PrintTo(const WantedCase& c, std::ostream* os) {
  *os << c.name;
}

// Builds a whole data file and cuts the one record out of it, so the test reads the bytes where
// the builder puts them. PortBase counts from 1, hence the 1 taken off for an index.
PortBytes BytesOf(std::int16_t port, const test::PortFields& fields) {
  const test::Bytes file = test::DataFileBuilder().SetPort(port, fields).Build();
  PortBytes bytes{};
  const std::size_t start = layout::PortBase(port) - 1;
  std::copy(file.begin() + static_cast<std::ptrdiff_t>(start),
            file.begin() + static_cast<std::ptrdiff_t>(start + bytes.size()), bytes.begin());
  return bytes;
}

// The stock limit is ten times the production, that limit included: 30000 passes with 3000, though
// against the stored 100 it would be far over, and 2000 fails with 150, whose limit is 1500. A
// wanted price change is a magnitude that takes its sign from the class: under class 8 the stored
// 10, 25, -5 with 50 wanted become -50, -25, -5.
std::vector<WantedCase> Cases() {
  const auto nothing = [](test::PortFields&) {};
  return {
      {"StockAndProductionRaisedTogether",
       5,
       nothing,
       {{"fuel_ore_on_hand", "30000"}, {"fuel_ore_production", "3000"}},
       {{layout::kOnHand[0], 30000}, {layout::kProduction[0], 3000}},
       {}},
      {"StockAndProductionLoweredTogether",
       5,
       nothing,
       {{"fuel_ore_production", "5"}, {"fuel_ore_on_hand", "50"}},
       {{layout::kOnHand[0], 50}, {layout::kProduction[0], 5}},
       {}},
      {"EachAgainstTheOtherAsWanted",
       5,
       nothing,
       {{"fuel_ore_on_hand", "2000"}, {"fuel_ore_production", "150"}},
       {},
       {"port 5: fuel_ore_on_hand 2000 is more than ten times fuel_ore_production 150: ",
        "port 5: fuel_ore_production 150 is less than a tenth of fuel_ore_on_hand 2000: "}},
      {"ADamagedRecordMendedAtOnce",
       5,
       [](test::PortFields& port) { port.on_hand[0] = 30000; },
       {{"fuel_ore_on_hand", "2000"}, {"fuel_ore_production", "200"}},
       {{layout::kOnHand[0], 2000}, {layout::kProduction[0], 200}},
       {}},
      {"ThePriceChangeTakesTheSignOfTheClassWanted",
       5,
       nothing,
       {{"fuel_ore_price_change", "50"}, {"class", "8"}},
       {{layout::kStoredClass, 8},
        {layout::kPriceChange[0], -50},
        {layout::kPriceChange[1], -25},
        {layout::kPriceChange[2], -5}},
       {}},
      {"TheClassSignsTheMagnitudeWanted",
       5,
       [](test::PortFields& port) {
         // The first change is 0 and has no sign of its own, so the minus of the expected -5 can
         // only come from the class wanted.
         port.price_change = {0, 7, 9};
       },
       {{"class", "8"}, {"fuel_ore_price_change", "5"}},
       {{layout::kStoredClass, 8},
        {layout::kPriceChange[0], -5},
        {layout::kPriceChange[1], -7},
        {layout::kPriceChange[2], -9}},
       {}},
      {"WithoutAClassTheSignIsTheRecordsClass",
       5,
       nothing,
       {{"equipment_price_change", "60"}},
       {{layout::kPriceChange[2], -60}},
       {}},
      {"TheShownClassStillWritesTheStoredClass",
       5,
       [](test::PortFields& port) { port.stored_class = 2; },
       {{"class", "4"}},
       {{layout::kStoredClass, 4}},
       {}},
      {"AFixedClassPortRefusesBeforeTheQuestion",
       2,
       nothing,
       {{"class", "5"}, {"organics_price_change", "7"}},
       {},
       {"port 2: class 5: You can't change the classes of the StarDock or Class 0 ports.",
        "port 2: organics_price_change 7: Pricing is irrelevant on Class 0 ports."}},
      {"TheStarDockTradesEveryProductNegative",
       4,
       nothing,
       {{"organics_price_change", "50"}},
       {{layout::kPriceChange[1], -50}},
       {}},
  };
}

class WantedStateTest : public ::testing::TestWithParam<WantedCase> {};

TEST_P(WantedStateTest, ChecksThePortAsTheWantedFieldsLeaveIt) {
  const WantedCase& c = GetParam();
  test::PortFields fields = TradingPort();
  c.before(fields);
  const PortBytes stored = BytesOf(c.port, fields);
  WantedPort wanted;
  for (const auto& [name, value] : c.wanted) {
    const WritableField* field = FieldNamed(name);
    // Ends the case on a misspelt field name, because the pointer is dereferenced next.
    ASSERT_NE(field, nullptr) << name;
    wanted.Want(*field, WantedField{ValueFromText(*field, value), value, 0});
  }
  const PortVerdict verdict = CheckWantedPort(c.port, stored, wanted);
  // Must hold before the loop, which indexes the verdict's refusals by the case's count.
  ASSERT_EQ(verdict.refusals.size(), c.refusals.size());
  for (std::size_t i = 0; i < c.refusals.size(); ++i) {
    EXPECT_TRUE(verdict.refusals[i].text.starts_with(c.refusals[i])) << verdict.refusals[i].text;
  }
  // The expected record is the stored one with each changed field written low byte first: -50 is
  // 0xffce, so ce and then ff. Comparing whole records also catches a change to a byte that no
  // case entry names, and a refused case, which lists no changes, must give back the stored bytes.
  PortBytes expected = stored;
  for (const auto& [field, value] : c.changed) {
    expected[field.offset] = static_cast<std::uint8_t>(value & 0xff);
    expected[field.offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xff);
  }
  EXPECT_EQ(verdict.changed, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WantedStateTest, ::testing::ValuesIn(Cases()),
                         [](const auto& named) { return named.param.name; });

} // namespace
} // namespace dockward::ports
