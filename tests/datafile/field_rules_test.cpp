/*
 * Runs the edit rules on port records built in memory, without a data file. Each test states a
 * table of cases; ExpectRules finds the field by its command key, applies the rule to the typed
 * answer and compares the refusal text and the resulting writes. The writes are compared in order,
 * because a class edit yields several of them. The last two tests check the field table itself and
 * the list of written byte ranges.
 */
#include "datafile/field_rules.h"
#include "datafile/writable_fields.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace dockward {
namespace {

// A write as the test states it: the field's offset in the record and the integer, or the text
// in quotes.
struct Written {
  std::int32_t offset;
  std::string value;
  bool operator==(const Written&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints writes such as
// +84 4 instead of raw bytes.
void PrintTo(const Written& written, std::ostream* os) {
  *os << "+" << written.offset << " " << written.value;
}

struct RuleCase {
  char key;
  std::string answer;
  // The numeric reading of the answer is handed in ready-made; it is empty where the text gives no
  // 16-bit integer, as for x or 99999.
  std::optional<std::int16_t> number;
  std::vector<Written> writes;
  std::string refusal; // empty: accepted
  // An ordinary port; the cases that need one of the special low-numbered ports override it.
  std::int16_t port = 10;
};

// Class 4 from its signs (fuel ore and organics P, equipment N), stock 500, 600, 700,
// production 100, 200, 300.
PortRecord Record() {
  PortRecord record;
  record.port_class = 4;
  record.on_hand = {500, 600, 700};
  record.production = {100, 200, 300};
  record.price_change = {10, 25, 5};
  return record;
}

// Flattens the two kinds of store into comparable pairs. A text store is listed under the offset
// of its length byte, so a name shows as offset 0 or 42 and not 1 or 43.
std::vector<Written> WritesOf(const FieldOutcome& outcome) {
  std::vector<Written> writes;
  for (const FieldStore& store : outcome.stores) {
    if (const auto* integer = std::get_if<IntegerStore>(&store)) {
      writes.push_back({integer->spot.offset, std::to_string(integer->value)});
    } else {
      const auto& text = std::get<TextStore>(store);
      writes.push_back({text.spot.length.offset, "\"" + text.text + "\""});
    }
  }
  return writes;
}

void ExpectRules(const std::vector<RuleCase>& cases, const PortRecord& record) {
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.key << " '" << c.answer << "' port " << c.port);
    const WritableField* field = FieldOfKey(c.key);
    // A failed assertion leaves only this helper: the remaining cases of the table are skipped,
    // but the calling test goes on.
    ASSERT_NE(field, nullptr);
    const FieldOutcome outcome =
        ApplyFieldRule(*field, c.port, record, FieldAnswer{c.answer, c.number});
    EXPECT_EQ(outcome.refusal ? std::string(outcome.refusal->text) : "", c.refusal);
    EXPECT_EQ(WritesOf(outcome), c.writes);
  }
}

constexpr auto kNone = std::nullopt;

TEST(FieldRulesTest, Names) {
  // An empty answer is accepted without a write, so the old name stays, while three blanks are a
  // name like any other. The 24-character answer is cut to the 20 characters the field holds.
  ExpectRules({{'A', "Abc", kNone, {{0, R"("Abc")"}}, ""},
               {'A', "123456789012345678901234", kNone, {{0, R"("12345678901234567890")"}}, ""},
               {'A', "", kNone, {}, ""},
               {'A', "   ", kNone, {{0, R"("   ")"}}, ""},
               {'C', "Gull", kNone, {{42, R"("Gull")"}}, ""}},
              Record());
}

TEST(FieldRulesTest, Robber) {
  const std::string refusal = "Must be a usernumber from 2 to 150.";
  // An empty answer clears the robber by writing 0, yet a typed 0 is refused. The single blank
  // also reads as 0 but is not empty, so it is refused too.
  ExpectRules({{'D', "", kNone, {{117, "0"}}, ""},
               {'D', "2", 2, {{117, "2"}}, ""},
               {'D', "150", 150, {{117, "150"}}, ""},
               {'D', "1", 1, {}, refusal},
               {'D', "151", 151, {}, refusal},
               {'D', "0", 0, {}, refusal},
               {'D', " ", 0, {}, refusal},
               {'D', "99999", kNone, {}, refusal}},
              Record());
}

TEST(FieldRulesTest, ClassWritesItselfThenTheThreeSigns) {
  const std::string refusal = "Invalid Port Class (1-8 only)";
  const std::string fixed = "You can't change the classes of the StarDock or Class 0 ports.";
  using W = std::vector<Written>;
  // The class goes first, at 84, then the signed price changes for fuel ore, organics and
  // equipment at 100, 102 and 104.
  const auto writes = [](int c, int f, int o, int e) {
    return W{{84, std::to_string(c)},
             {100, std::to_string(f)},
             {102, std::to_string(o)},
             {104, std::to_string(e)}};
  };
  // Only the signs change, the magnitudes 10, 25 and 5 stay: class 1 gives -10, -25, 5. The same
  // answer 5 is refused on ports 4 and 1 but accepted on port 5, so the port number decides.
  ExpectRules({{'B', "1", 1, writes(1, -10, -25, 5), ""},
               {'B', "7", 7, writes(7, 10, 25, 5), ""},
               {'B', "8", 8, writes(8, -10, -25, -5), ""},
               {'B', "4", 4, writes(4, 10, 25, -5), ""},
               {'B', "0", 0, {}, refusal},
               {'B', "9", 9, {}, refusal},
               {'B', "x", kNone, {}, refusal},
               {'B', "5", 5, {}, fixed, 4},
               {'B', "5", 5, {}, fixed, 1},
               {'B', "5", 5, writes(5, 10, -25, 5), "", 5}},
              Record());
  PortRecord zero_and_lowest = Record();
  // Two values have no opposite sign in 16 bits: 0 stays 0, and -32768 stays negative even for
  // class 7, which otherwise makes everything positive.
  zero_and_lowest.price_change = {0, -32768, 9};
  ExpectRules(
      {{'B', "8", 8, writes(8, 0, -32768, -9), ""}, {'B', "7", 7, writes(7, 0, -32768, 9), ""}},
      zero_and_lowest);
}

TEST(FieldRulesTest, StockAtMostTenTimesTheProduction) {
  const std::string refusal =
      "It must be at least 0 and no greater than ten times the daily production.";
  PortRecord record = Record();
  // The limits become 1000, 32760 and -10. With the negative production no stock satisfies both
  // bounds, so even 0 is refused for G.
  record.production = {100, 3276, -1};
  ExpectRules({{'E', "1000", 1000, {{88, "1000"}}, ""},
               {'E', "0", 0, {{88, "0"}}, ""},
               {'E', "1001", 1001, {}, refusal},
               {'E', "-1", -1, {}, refusal},
               {'F', "32760", 32760, {{90, "32760"}}, ""},
               {'F', "32761", 32761, {}, refusal},
               {'G', "0", 0, {}, refusal},
               {'E', "x", kNone, {}, refusal}},
              record);
}

TEST(FieldRulesTest, ProductionAtLeastATenthOfTheStockAndAtMost3270) {
  const std::string refusal =
      "Must be at least 0 and no less than the total available divided by ten.";
  PortRecord record = Record();
  record.on_hand = {1000, 1005, 32706};
  ExpectRules({{'H', "100", 100, {{94, "100"}}, ""},
               {'H', "3270", 3270, {{94, "3270"}}, ""},
               {'H', "99", 99, {}, refusal},
               {'H', "3271", 3271, {}, refusal},
               {'I', "100", 100, {{96, "100"}}, ""},
               {'I', "99", 99, {}, refusal},
               {'J', "3270", 3270, {}, refusal}},
              record);
  // A negative stock lowers the minimum below zero, but -1 is still refused by the fixed lower
  // bound. 5 gives 0.5 and rounds to 0, so 0 passes; 6 gives 0.6 and rounds to 1, so 0 fails.
  record.on_hand = {-50, 5, 6};
  ExpectRules({{'H', "0", 0, {{94, "0"}}, ""},
               {'H', "-1", -1, {}, refusal},
               {'I', "0", 0, {{96, "0"}}, ""},
               {'J', "0", 0, {}, refusal}},
              record);
}

TEST(FieldRulesTest, PriceChangeTakesItsSignFromTheClass) {
  const std::string refusal = "This is a percentage, it must be at least 1 and no more than 100.";
  // The answer is a bare percentage. The record is class 4, whose equipment sign is negative, so
  // 50 for key 3 is stored as -50 while the other two stay positive.
  ExpectRules({{'1', "1", 1, {{100, "1"}}, ""},
               {'2', "100", 100, {{102, "100"}}, ""},
               {'3', "50", 50, {{104, "-50"}}, ""},
               {'1', "0", 0, {}, refusal},
               {'1', "101", 101, {}, refusal},
               {'1', "x", kNone, {}, refusal}},
              Record());
  PortRecord star_dock = Record();
  // Class 9 counts as negative for the products tried here, although the record's class 4 signs
  // would make both of them positive.
  star_dock.port_class = 9;
  ExpectRules({{'1', "50", 50, {{100, "-50"}}, "", 4}, {'2', "50", 50, {{102, "-50"}}, "", 4}},
              star_dock);
  PortRecord no_trade = Record();
  no_trade.port_class = 0;
  ExpectRules(
      {{'3', "50", 50, {}, "Pricing is irrelevant on Class 0 ports. They don't trade product.", 2}},
      no_trade);
}

TEST(FieldRulesTest, TheTableHoldsEveryCommandOnceUnderItsName) {
  const std::string keys = "ABCDEFGHIJ123";
  ASSERT_EQ(WritableFields().size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const WritableField& field = WritableFields()[i];
    EXPECT_EQ(field.key, keys[i]);
    // Addresses are compared, so both lookups must return the table's own entry and not an equal
    // one.
    EXPECT_EQ(FieldNamed(field.name), &field);
    EXPECT_EQ(FieldOfKey(field.key), &field);
  }
  EXPECT_EQ(FieldNamed("last_robber_name"), nullptr);
  EXPECT_EQ(FieldOfKey('K'), nullptr);
}

// What dockward-ports compares and writes: each byte that any edit writes, once, in file order.
TEST(FieldRulesTest, TheWrittenFieldsAreEveryFieldAnEditWritesInFileOrder) {
  // Each pair is an offset and a width. A text field takes two entries, its length byte and its
  // characters: 0 and 1 for the port name, 42 and 43 for the last ship.
  const std::vector<std::pair<std::int32_t, std::size_t>> expected = {
      {0, 1},  {1, 20}, {42, 1}, {43, 20}, {84, 2},  {88, 2},  {90, 2},  {92, 2},
      {94, 2}, {96, 2}, {98, 2}, {100, 2}, {102, 2}, {104, 2}, {117, 2},
  };
  std::vector<std::pair<std::int32_t, std::size_t>> written;
  written.reserve(kWrittenFieldSpots.size());
  for (const FieldSpot spot : kWrittenFieldSpots) {
    written.emplace_back(spot.offset, spot.width);
  }
  EXPECT_EQ(written, expected);
}

} // namespace
} // namespace dockward
