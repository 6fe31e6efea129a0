/*
 * Turns a stated edit into a check of a whole editor run. The field functions return closures that
 * alter a port record, and ExpectEdit applies them to the base record to get the record before and
 * the record after. It builds a file from each, runs the editor on the first and compares the
 * result with the second, then checks the refusal text and the screen lines.
 */
#include "editor/edit_case.h"

#include "editor/editor_run.h"

#include <array>
#include <gtest/gtest.h>
#include <utility>

namespace dockward {

namespace {

// ExpectEdit looks for unwanted messages only among these, so a new refusal must be added here or
// it could appear unnoticed.
constexpr std::array<std::string_view, 7> kAllRefusals = {
    refusals::kRobber,     refusals::kFixedClassPort, refusals::kClass,     refusals::kOnHand,
    refusals::kProduction, refusals::kNoTradePort,    refusals::kPercentage};

// A written name: its characters, then NUL bytes to the width.
test::StoredText WrittenText(std::string text) {
  return {std::move(text), std::nullopt, '\0'};
}

// Users 2 and 150 are the ends of the accepted range, and 7 is the robber in BaseRecord.
test::DataFileBuilder FileWith(std::int16_t port, const test::PortFields& fields) {
  test::DataFileBuilder builder;
  builder.SetPort(port, fields)
      .SetUser(2, {{"Second Mate"}})
      .SetUser(7, {{"Blackbeard"}})
      .SetUser(12, {{"Anne Bonny"}})
      .SetUser(150, {{"Calico Jack"}});
  return builder;
}

} // namespace

FieldChange Name(std::string text) {
  return [text = std::move(text)](test::PortFields& p) { p.name = WrittenText(text); };
}
FieldChange ShipName(std::string text) {
  return [text = std::move(text)](test::PortFields& p) { p.last_ship = WrittenText(text); };
}
FieldChange Robber(std::int16_t user) {
  return [user](test::PortFields& p) { p.robber = user; };
}
FieldChange StoredClass(std::int16_t port_class) {
  return [port_class](test::PortFields& p) { p.stored_class = port_class; };
}
// Product 0 is fuel ore, 1 organics and 2 equipment; the index is not checked.
FieldChange OnHand(std::size_t product, std::int16_t amount) {
  return [product, amount](test::PortFields& p) { p.on_hand[product] = amount; };
}
FieldChange Production(std::size_t product, std::int16_t amount) {
  return [product, amount](test::PortFields& p) { p.production[product] = amount; };
}
FieldChange PriceChanges(std::int16_t fuel_ore, std::int16_t organics, std::int16_t equipment) {
  return [=](test::PortFields& p) { p.price_change = {fuel_ore, organics, equipment}; };
}
FieldChange PriceChange(std::size_t product, std::int16_t value) {
  return [product, value](test::PortFields& p) { p.price_change[product] = value; };
}
// Where both set the same field, the second wins. Neither may be empty, since calling an empty
// std::function throws.
FieldChange And(FieldChange first, FieldChange second) {
  return [first = std::move(first), second = std::move(second)](test::PortFields& p) {
    first(p);
    second(p);
  };
}

// The values agree with the edits' own limits: 500 on hand is below ten times 100, and the signs
// plus, plus, minus are those of class 4.
test::PortFields BaseRecord() {
  test::PortFields fields;
  fields.name = {"Old Quay"};
  fields.last_ship = {"Gull"};
  fields.stored_class = 4;
  fields.on_hand = {500, 600, 700};
  fields.production = {100, 200, 300};
  fields.price_change = {10, 25, -5};
  fields.robber = 7;
  return fields;
}

void ExpectEdit(const EditCase& edit) {
  SCOPED_TRACE(edit.name);
  test::PortFields before = BaseRecord();
  if (edit.before) {
    edit.before(before);
  }
  // Starting from a copy means that a case without Writes expects the file unchanged.
  test::PortFields after = before;
  if (edit.written) {
    edit.written(after);
  }
  const EditorRun run = RunEditor(FileWith(edit.port, before), edit.port, edit.typed + "q\r");
  ASSERT_EQ(run.error, 0) << run.output;
  EXPECT_EQ(test::DiffRanges(FileWith(edit.port, after).Build(), run.after),
            std::vector<std::size_t>{});

  // The last text before the message is the answer mark if a question was asked, otherwise the end
  // of the prompt. A refused class thus reads " > ", line end, kClass, line end, a blank line and
  // the next screen.
  const std::string lead = edit.asked ? " > \r\n" : "? \r\n";
  const std::string message = edit.refusal.empty() ? "" : std::string(edit.refusal) + "\r\n";
  EXPECT_NE(run.output.find(lead + message + "\r\n[A] PortName : "), std::string::npos)
      << run.output;
  for (std::string_view refusal : kAllRefusals) {
    if (refusal != edit.refusal) {
      EXPECT_EQ(run.output.find(refusal), std::string::npos) << refusal;
    }
  }
  for (const std::string& line : edit.screen_lines) {
    // The first four characters, such as "[B] ", pick the screen line. Taking its last occurrence
    // reads the screen after the edit, not the one before it.
    EXPECT_EQ(LastLineStartingWith(run.output, line.substr(0, 4)), line);
  }
}

} // namespace dockward
