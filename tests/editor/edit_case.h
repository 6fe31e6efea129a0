#pragma once

// One field edit as a test states it: the record before, the typed lines, what the data file
// holds afterwards and what the operator is shown.

#include "datafile_builder/data_file_builder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dockward {

// A change to the named fields of a port record.
using FieldChange = std::function<void(test::PortFields&)>;

FieldChange Name(std::string text);
FieldChange ShipName(std::string text);
FieldChange Robber(std::int16_t user);
FieldChange StoredClass(std::int16_t port_class);
FieldChange OnHand(std::size_t product, std::int16_t amount);
FieldChange Production(std::size_t product, std::int16_t amount);
FieldChange PriceChanges(std::int16_t fuel_ore, std::int16_t organics, std::int16_t equipment);
FieldChange PriceChange(std::size_t product, std::int16_t value);
// Both changes, in this order.
FieldChange And(FieldChange first, FieldChange second);

namespace refusals {
inline constexpr std::string_view kRobber = "Must be a usernumber from 2 to 150.";
inline constexpr std::string_view kFixedClassPort =
    "You can't change the classes of the StarDock or Class 0 ports.";
inline constexpr std::string_view kClass = "Invalid Port Class (1-8 only)";
inline constexpr std::string_view kOnHand =
    "It must be at least 0 and no greater than ten times the daily production.";
inline constexpr std::string_view kProduction =
    "Must be at least 0 and no less than the total available divided by ten.";
inline constexpr std::string_view kNoTradePort =
    "Pricing is irrelevant on Class 0 ports. They don't trade product.";
inline constexpr std::string_view kPercentage =
    "This is a percentage, it must be at least 1 and no more than 100.";
} // namespace refusals

// Read as a sentence: EditCase("1.6 is 2", "d\r1.6\r").Writes(Robber(2)).
struct EditCase {
  // typed: the command line and the answer, each ending in a carriage return; "q" follows.
  EditCase(std::string case_name, std::string typed_lines)
      : name(std::move(case_name)), typed(std::move(typed_lines)) {}

  EditCase& OnPort(std::int16_t number) {
    port = number;
    return *this;
  }
  // The record before, as a change to BaseRecord.
  EditCase& From(FieldChange change) {
    before = std::move(change);
    return *this;
  }
  // What the file holds afterwards, as a change to the record before.
  EditCase& Writes(FieldChange change) {
    written = std::move(change);
    return *this;
  }
  // The answer is rejected with message and nothing is written.
  EditCase& Rejects(std::string_view message) {
    refusal = message;
    return *this;
  }
  // The edit shows message instead of asking, and writes nothing.
  EditCase& RefusesToAsk(std::string_view message) {
    refusal = message;
    asked = false;
    return *this;
  }
  // Lines that the next record screen shows.
  EditCase& Shows(std::vector<std::string> lines) {
    screen_lines = std::move(lines);
    return *this;
  }

  std::string name;
  std::string typed;
  std::int16_t port = 10;
  FieldChange before;
  FieldChange written; // nothing: the file stays as it was
  std::string_view refusal;
  bool asked = true;
  std::vector<std::string> screen_lines;
};

// Port 10's common record: name "Old Quay", ship "Gull", stored class 4, on hand 500, 600,
// 700, production 100, 200, 300, price changes 10, 25, -5 (class 4), robber 7; users 2, 7,
// 12 and 150 named.
test::PortFields BaseRecord();

// Runs the case: the whole file afterwards must be the record before with the written change
// and nothing else, the refusal (or none) must stand between the answer and the next screen,
// and the next screen must show the lines.
void ExpectEdit(const EditCase& edit);

} // namespace dockward
