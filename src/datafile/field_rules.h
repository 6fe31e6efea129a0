#pragma once

// The writable fields of a port record and the one rule of each: what an answer may be, given
// the record as a pass loaded it, and which fields it writes. The editor's dialogue and
// dockward-ports both ask these rules, so a value refused by one is refused by the other.

#include "datafile/layout.h"
#include "datafile/port_record.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dockward {

// How the answer to a field is read: as a text, as a number, or as a number where an empty
// answer means nobody.
enum class AnswerKind { kText, kNumber, kNumberOrNothing };

// An answer, read for its field's kind. The editor reads the number from the typed line with
// the numeric conversion, a script with a stricter reading of its own; either way a number
// that no 16-bit integer holds comes as none.
struct FieldAnswer {
  std::string_view text;
  std::optional<std::int16_t> number;
};

// A write that an accepted answer asks for: a 16-bit integer or a text into one field.
struct IntegerStore {
  IntegerSpot spot;
  std::int16_t value = 0;
};
struct TextStore {
  TextFieldSpot spot;
  std::string text;
};
using FieldStore = std::variant<IntegerStore, TextStore>;

struct Refusal {
  // The message the editor shows.
  std::string_view text;
  // The bound the value breaks, said after the field's name and value in a script's report:
  // "is more than ten times fuel_ore_production 400". Empty for a refusal before the question.
  std::string reason;
};

// A refusal, or the writes in the order the editor makes them; no writes at all for an
// answer that keeps the field as it is (an empty name).
struct FieldOutcome {
  std::optional<Refusal> refusal;
  std::vector<FieldStore> stores;
};

// How the record screen shows a field's value, which also sets the label's end: " : " before
// a text, " :" before a number, whose printed form begins with its sign's blank.
enum class ShownAs { kText, kNameOfUser, kNumber };

// The groups of lines of the record screen, in the screen's order.
enum class ScreenSection { kNames, kOnHand, kProduction, kPriceChanges };

struct WritableField;

using RefusalBefore = std::optional<std::string_view> (*)(std::int16_t port,
                                                          const PortRecord& record);
using FieldRule = FieldOutcome (*)(const WritableField& field, const PortRecord& record,
                                   const FieldAnswer& answer);
using HeldNumber = std::optional<std::int16_t> (*)(const WritableField& field,
                                                   const PortRecord& record);
using PutNumber = void (*)(const WritableField& field, std::int16_t port, PortRecord& record,
                           std::int16_t number);

// Everything about one field that can be changed: how the editor offers it and asks for it,
// how a script names it, and what an answer may be and writes.
struct WritableField {
  // The editor's command key.
  char key = 0;
  // The field's name for scripts.
  std::string_view name;
  // The record screen's label, where it stands, and how the value follows it.
  std::string_view label;
  ScreenSection section = ScreenSection::kNames;
  ShownAs shown = ShownAs::kNumber;
  // The heading of the field's column in dockward-ports show's table for people, as wide as
  // the column; empty for a field that the table leaves out.
  std::string_view column = {};
  // The editor's question, and the note line that some questions have.
  std::string_view question;
  std::optional<std::string_view> note = std::nullopt;
  AnswerKind answer = AnswerKind::kNumber;
  // The product of a stock, production or price change; the text field of a name.
  Product product = Product::kFuelOre;
  TextFieldSpot text = {};
  // A refusal before any question is asked, or nothing when the edit asks.
  RefusalBefore refuse_before = nullptr;
  FieldRule rule = nullptr;
  // The number the record holds for a numeric field as its answer would give it; nothing for
  // a name.
  HeldNumber held = nullptr;
  // Puts a number into the record where held finds it, as the next load would read it after
  // the number was written; none for a name.
  PutNumber put = nullptr;
  // The text the record holds for a name, or the name of the user a number names.
  std::string PortRecord::*held_text = nullptr;
  // The integer fields that an accepted number may write, in the order written; none for a
  // name, which writes its text field.
  std::span<const IntegerSpot> numbers = {};
};

// The rules and holdings that the rows of the table name.
namespace field_rules {
std::optional<std::string_view> RefuseFixedClassPort(std::int16_t port, const PortRecord& record);
std::optional<std::string_view> RefuseNoTradePort(std::int16_t port, const PortRecord& record);

FieldOutcome NameRule(const WritableField& field, const PortRecord& record,
                      const FieldAnswer& answer);
FieldOutcome RobberRule(const WritableField& field, const PortRecord& record,
                        const FieldAnswer& answer);
FieldOutcome ClassRule(const WritableField& field, const PortRecord& record,
                       const FieldAnswer& answer);
FieldOutcome OnHandRule(const WritableField& field, const PortRecord& record,
                        const FieldAnswer& answer);
FieldOutcome ProductionRule(const WritableField& field, const PortRecord& record,
                            const FieldAnswer& answer);
FieldOutcome PriceChangeRule(const WritableField& field, const PortRecord& record,
                             const FieldAnswer& answer);

std::optional<std::int16_t> HeldName(const WritableField& field, const PortRecord& record);
std::optional<std::int16_t> HeldRobber(const WritableField& field, const PortRecord& record);
std::optional<std::int16_t> HeldClass(const WritableField& field, const PortRecord& record);
std::optional<std::int16_t> HeldOnHand(const WritableField& field, const PortRecord& record);
std::optional<std::int16_t> HeldProduction(const WritableField& field, const PortRecord& record);
std::optional<std::int16_t> HeldPriceChange(const WritableField& field, const PortRecord& record);

void PutRobber(const WritableField& field, std::int16_t port, PortRecord& record,
               std::int16_t number);
void PutClass(const WritableField& field, std::int16_t port, PortRecord& record,
              std::int16_t number);
void PutOnHand(const WritableField& field, std::int16_t port, PortRecord& record,
               std::int16_t number);
void PutProduction(const WritableField& field, std::int16_t port, PortRecord& record,
                   std::int16_t number);
void PutPriceChange(const WritableField& field, std::int16_t port, PortRecord& record,
                    std::int16_t number);
} // namespace field_rules

// The fields in the order of the record screen: A to J, then 1 to 3.
std::span<const WritableField> WritableFields();
// The field of a command key or of a name; nothing for any other.
[[nodiscard]] const WritableField* FieldOfKey(char key);
[[nodiscard]] const WritableField* FieldNamed(std::string_view name);

constexpr bool SameSpot(FieldSpot a, FieldSpot b) {
  return a.offset == b.offset && a.width == b.width;
}

// Calls visit with every field of the record that an accepted answer to field may write, in
// the order written: a name's length byte and characters, or a number's integer fields.
template <typename Visit> constexpr void VisitWrites(const WritableField& field, Visit visit) {
  if (field.answer == AnswerKind::kText) {
    visit(field.text.length);
    visit(field.text.text);
    return;
  }
  for (const IntegerSpot spot : field.numbers) {
    visit(FieldSpot(spot));
  }
}

// Whether an accepted answer to field may write spot.
constexpr bool Writes(const WritableField& field, FieldSpot spot) {
  bool writes = false;
  VisitWrites(field, [&writes, spot](FieldSpot each) { writes = writes || SameSpot(each, spot); });
  return writes;
}

// The whole edit of a field without its dialogue: the refusal before the question, else the
// rule applied to the answer.
FieldOutcome ApplyFieldRule(const WritableField& field, std::int16_t port, const PortRecord& record,
                            const FieldAnswer& answer);

// Puts the number into the port's record with the field's put, as a pass after the accepted
// answer would load it: a class only where the port's class can change, and only a trading
// class; nothing for a name. A check of several answers together holds each against the
// record as all of them leave it.
void PutHeldNumber(const WritableField& field, std::int16_t port, PortRecord& record,
                   std::int16_t number);

} // namespace dockward
