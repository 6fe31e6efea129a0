/*
 * Decides what an answer to each writable field of a port record may be, and turns an accepted
 * answer into a list of stores that the caller has to carry out. An edit runs through
 * ApplyFieldRule, which asks the row's refuse_before and then its rule; both get the record as
 * const, so judging an answer changes nothing. PutHeldNumber is the separate step that changes a
 * record in memory, so that later answers can be judged against it. Stock and production limit
 * each other through one ratio, so the order of two edits can decide whether both are accepted.
 * Checks at compile time hold the table of rows to the form that the rules and lookups count on.
 */
#include "datafile/field_rules.h"

#include "datafile/port_class.h"
#include "datafile/writable_fields.h"
#include "services/conversion/numeric.h"
#include "services/conversion/text.h"

#include <algorithm>
#include <array>
#include <string>

namespace dockward {

namespace {

// 32 bits wide, so that ten times a 16-bit production can't overflow: 32767 gives 327670.
constexpr std::int32_t kStockPerDailyProduction = 10;
constexpr std::int16_t kMostOnHand = 32760;
// Ten times this is 32700, so a production accepted here never allows a stock above kMostOnHand.
constexpr std::int16_t kMostProduction = 3270;
constexpr std::int16_t kLeastPercentage = 1;
constexpr std::int16_t kMostPercentage = 100;

// The message is kept as a view, so it must outlive the outcome: pass a literal or a constant. The
// reason is owned by the refusal.
FieldOutcome Refuse(std::string_view text, std::string reason) {
  return {Refusal{text, std::move(reason)}, {}};
}

FieldOutcome Store(IntegerSpot spot, std::int16_t value) {
  return {std::nullopt, {IntegerStore{spot, value}}};
}

std::string Number(std::int32_t value) {
  return std::to_string(value);
}

// A row is complete when everything that each kind of field needs is there: a name has its
// text field, which it writes, and a number the integer fields it writes and how the record
// holds it.
constexpr bool IsComplete(const WritableField& field) {
  // Two separate questions: a field may be answered with a number and still be shown as text, as
  // kNameOfUser is. The comparisons with these flags below demand presence in one case and absence
  // in the other, so a name that also lists integer fields fails just as a number without any
  // does.
  const bool text = field.answer == AnswerKind::kText;
  const bool shown_by_text = field.shown != ShownAs::kNumber;
  return field.key != 0 && !field.name.empty() && !field.label.empty() && !field.question.empty() &&
         field.rule != nullptr && field.held != nullptr && (field.text.text.width > 0) == text &&
         field.numbers.empty() == text && (field.put == nullptr) == text &&
         (field.held_text != nullptr) == shown_by_text;
}

// Whether text says the range from low to high, as low, then between, then high.
constexpr bool SaysRange(std::string_view text, int low, int high, std::string_view between) {
  // Used in static_assert only, where writing past the end of either array is a compile error and
  // not a stray write. The bounds must not be negative, since the digits are taken with no sign.
  std::array<char, 32> said{};
  std::size_t length = 0;
  const auto append_number = [&said, &length](int value) {
    std::array<char, 8> digits{};
    std::size_t count = 0;
    // Runs at least once, so that 0 still gives a digit. The digits come out last first, 150 as 0,
    // 5, 1, and the loop below reads them back from the end.
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    while (count > 0) {
      said[length++] = digits[--count];
    }
  };
  append_number(low);
  for (const char c : between) {
    said[length++] = c;
  }
  append_number(high);
  return text.find(std::string_view(said.data(), length)) != std::string_view::npos;
}

constexpr std::string_view kRobberRefusal = "Must be a usernumber from 2 to 150.";
static_assert(SaysRange(kRobberRefusal, kFirstRobber, kLastNamedUser, " to "),
              "the robber's refusal says other bounds than the robber edit takes");
// The row is looked up by its name, so renaming last_robber or dropping its row stops the build
// here too.
static_assert(
    SaysRange(std::ranges::find(kWritableFields, "last_robber", &WritableField::name)->question,
              kFirstRobber, kLastNamedUser, "-"),
    "the robber's question says other bounds than the robber edit takes");

// Each row complete, each key and name once, and the rows in the screen's order of sections.
constexpr bool IsSoundTable() {
  for (std::size_t row = 0; row < kWritableFields.size(); ++row) {
    const WritableField& field = kWritableFields[row];
    if (!IsComplete(field)) {
      return false;
    }
    for (std::size_t before = 0; before < row; ++before) {
      const WritableField& earlier = kWritableFields[before];
      // Rows of one section may follow each other, so equal sections pass; only a step back to an
      // earlier section fails.
      if (earlier.key == field.key || earlier.name == field.name ||
          earlier.section > field.section) {
        return false;
      }
    }
  }
  return true;
}

static_assert(IsSoundTable(), "a field row is incomplete, twice or out of the screen's order");

} // namespace

namespace field_rules {

// ---------------------------------------------------------------------------------------------
// Refusals before the question
// ---------------------------------------------------------------------------------------------

std::optional<std::string_view> RefuseFixedClassPort(std::int16_t port, const PortRecord&) {
  // Goes by the port's number, not by the class its record holds; RefuseNoTradePort below does the
  // opposite.
  if (HasFixedClass(port)) {
    return "You can't change the classes of the StarDock or Class 0 ports.";
  }
  return std::nullopt;
}

std::optional<std::string_view> RefuseNoTradePort(std::int16_t, const PortRecord& record) {
  if (record.port_class == kNoTradeClass) {
    return "Pricing is irrelevant on Class 0 ports. They don't trade product.";
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// The rules
// ---------------------------------------------------------------------------------------------

// An empty answer keeps the stored name; any other is stored as typed, cut to the width.
FieldOutcome NameRule(const WritableField& field, const PortRecord&, const FieldAnswer& answer) {
  const std::string name = LeftPart(answer.text, static_cast<int>(field.text.text.width));
  if (name.empty()) {
    // Neither a refusal nor a store: a caller must not take an empty list of stores for a refusal.
    return {};
  }
  return {std::nullopt, {TextStore{field.text, name}}};
}

FieldOutcome RobberRule(const WritableField& field, const PortRecord&, const FieldAnswer& answer) {
  // Must come before the test of the number: an empty answer has no number and would otherwise be
  // refused instead of clearing the robber.
  if (answer.text.empty()) {
    return Store(field.numbers[0], kNobody);
  }
  if (!answer.number || *answer.number < kFirstRobber || *answer.number > kLastNamedUser) {
    return Refuse(kRobberRefusal, "is not a user number from " + Number(kFirstRobber) + " to " +
                                      Number(kLastNamedUser));
  }
  return Store(field.numbers[0], *answer.number);
}

// The stored class, then the three price changes with the signs of the class, whether or not
// a sign changes.
FieldOutcome ClassRule(const WritableField& field, const PortRecord& record,
                       const FieldAnswer& answer) {
  // Both messages spell out 1 and 8, so they have to change together with the constants.
  if (!answer.number || *answer.number < kFirstTradingClass || *answer.number > kLastTradingClass) {
    return Refuse("Invalid Port Class (1-8 only)", "is not a class from 1 to 8");
  }
  FieldOutcome outcome{std::nullopt, {IntegerStore{field.numbers[0], *answer.number}}};
  const TradePattern pattern = PatternFromClass(*answer.number);
  for (Product product : kProducts) {
    // Entry 0 of numbers is the class and the entries after it are the price changes in the order
    // of IndexOf, so the row must list them that way. The amounts come from the loaded record;
    // only the class comes from the answer.
    outcome.stores.emplace_back(IntegerStore{
        field.numbers[1 + IndexOf(product)],
        StoredPriceChange(record.price_change[IndexOf(product)], pattern[IndexOf(product)])});
  }
  return outcome;
}

FieldOutcome OnHandRule(const WritableField& field, const PortRecord& record,
                        const FieldAnswer& answer) {
  // One message serves every refusal here, and the reason tells which bound broke. The tests run
  // in order, so the first broken bound is the one reported.
  constexpr std::string_view kRefusal =
      "It must be at least 0 and no greater than ten times the daily production.";
  const std::size_t index = IndexOf(field.product);
  // Exactly ten times every stored production, beyond 16 bits included.
  const std::int32_t limit = kStockPerDailyProduction * record.production[index];
  if (!answer.number) {
    return Refuse(kRefusal, "is not a 16-bit integer");
  }
  const std::int16_t amount = *answer.number;
  if (amount < 0) {
    return Refuse(kRefusal, "is less than 0");
  }
  // With a production of 250 the limit is 2500: 2500 passes and 2501 is refused. A stock of 3000
  // needs the production raised to 300 first. With a production of 0 only 0 passes.
  if (amount > limit) {
    return Refuse(kRefusal, "is more than ten times " +
                                std::string(field_names::kProduction[index]) + " " +
                                Number(record.production[index]));
  }
  // Reached only when the stored production is above 3276. With 3300 the limit is 33000, so 32765
  // passes the test above and is refused here.
  if (amount > kMostOnHand) {
    return Refuse(kRefusal, "is more than " + Number(kMostOnHand));
  }
  return Store(field.numbers[0], amount);
}

FieldOutcome ProductionRule(const WritableField& field, const PortRecord& record,
                            const FieldAnswer& answer) {
  constexpr std::string_view kRefusal =
      "Must be at least 0 and no less than the total available divided by ten.";
  const std::size_t index = IndexOf(field.product);
  // The division is done in floating point, so the fraction reaches the rounding instead of being
  // cut off. A stock of 2500 gives a floor of 250, and 249 is refused.
  const std::int16_t floor =
      RoundToInteger(static_cast<double>(record.on_hand[index]) / kStockPerDailyProduction);
  if (!answer.number) {
    return Refuse(kRefusal, "is not a 16-bit integer");
  }
  const std::int16_t amount = *answer.number;
  if (amount < 0) {
    return Refuse(kRefusal, "is less than 0");
  }
  // Tested before the floor, which can lie higher: a stock of 32760 gives 3276, and then no
  // production is accepted until the stock is lowered.
  if (amount > kMostProduction) {
    return Refuse(kRefusal, "is more than " + Number(kMostProduction));
  }
  if (amount < floor) {
    return Refuse(kRefusal, "is less than a tenth of " + std::string(field_names::kOnHand[index]) +
                                " " + Number(record.on_hand[index]));
  }
  return Store(field.numbers[0], amount);
}

// The magnitude typed, with the sign the port's class gives the product.
FieldOutcome PriceChangeRule(const WritableField& field, const PortRecord& record,
                             const FieldAnswer& answer) {
  // The lower bound refuses 0 and any typed minus sign, so the sign can come only from the class.
  if (!answer.number || *answer.number < kLeastPercentage || *answer.number > kMostPercentage) {
    return Refuse("This is a percentage, it must be at least 1 and no more than 100.",
                  "is not a percentage from 1 to 100");
  }
  // The class is read from the record as passed in, so a class put there earlier already decides
  // this sign.
  const bool negative = PatternFromClass(record.port_class)[IndexOf(field.product)];
  return Store(field.numbers[0], StoredPriceChange(*answer.number, negative));
}

// ---------------------------------------------------------------------------------------------
// What the record holds
// ---------------------------------------------------------------------------------------------

std::optional<std::int16_t> HeldName(const WritableField&, const PortRecord&) {
  return std::nullopt;
}

std::optional<std::int16_t> HeldRobber(const WritableField&, const PortRecord& record) {
  return record.robber;
}

std::optional<std::int16_t> HeldClass(const WritableField&, const PortRecord& record) {
  return record.port_class;
}

std::optional<std::int16_t> HeldOnHand(const WritableField& field, const PortRecord& record) {
  return record.on_hand[IndexOf(field.product)];
}

std::optional<std::int16_t> HeldProduction(const WritableField& field, const PortRecord& record) {
  return record.production[IndexOf(field.product)];
}

std::optional<std::int16_t> HeldPriceChange(const WritableField& field, const PortRecord& record) {
  return record.price_change[IndexOf(field.product)];
}

// ---------------------------------------------------------------------------------------------
// Putting a number into the record
// ---------------------------------------------------------------------------------------------

void PutRobber(const WritableField&, std::int16_t, PortRecord& record, std::int16_t number) {
  // Stored as given, with no range test, as in the puts for stock, production and price change:
  // the number should have passed its rule first.
  record.robber = number;
}

void PutClass(const WritableField&, std::int16_t port, PortRecord& record, std::int16_t number) {
  // A number that fails this test is dropped silently and the record keeps its class. The test is
  // needed here because PutHeldNumber asks neither refuse_before nor the rule.
  if (!HasFixedClass(port) && number >= kFirstTradingClass && number <= kLastTradingClass) {
    record.port_class = number;
  }
}

void PutOnHand(const WritableField& field, std::int16_t, PortRecord& record, std::int16_t number) {
  record.on_hand[IndexOf(field.product)] = number;
}

void PutProduction(const WritableField& field, std::int16_t, PortRecord& record,
                   std::int16_t number) {
  record.production[IndexOf(field.product)] = number;
}

void PutPriceChange(const WritableField& field, std::int16_t, PortRecord& record,
                    std::int16_t number) {
  record.price_change[IndexOf(field.product)] = number;
}

} // namespace field_rules

std::span<const WritableField> WritableFields() {
  return kWritableFields;
}

// The match is exact, so case counts. IsSoundTable rules out repeated keys and a key of 0, so the
// first match is the only one and 0 finds nothing.
const WritableField* FieldOfKey(char key) {
  for (const WritableField& field : kWritableFields) {
    if (field.key == key) {
      return &field;
    }
  }
  return nullptr;
}

// An empty name finds nothing, since IsComplete lets no row have one. The pointer leads into the
// constant table and is not the caller's to free.
const WritableField* FieldNamed(std::string_view name) {
  for (const WritableField& field : kWritableFields) {
    if (field.name == name) {
      return &field;
    }
  }
  return nullptr;
}

FieldOutcome ApplyFieldRule(const WritableField& field, std::int16_t port, const PortRecord& record,
                            const FieldAnswer& answer) {
  if (field.refuse_before != nullptr) {
    if (const std::optional<std::string_view> refusal = field.refuse_before(port, record)) {
      // The reason stays empty because the port itself is refused, whatever the answer. Calling a
      // rule directly would skip this step.
      return Refuse(*refusal, {});
    }
  }
  return field.rule(field, record, answer);
}

void PutHeldNumber(const WritableField& field, std::int16_t port, PortRecord& record,
                   std::int16_t number) {
  // Names have no put, as IsComplete demands, so for them the call leaves the record as it was.
  if (field.put != nullptr) {
    field.put(field, port, record, number);
  }
}

} // namespace dockward
