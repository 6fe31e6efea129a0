#pragma once

// The one table of the fields that can be changed. The editor's screen, questions and
// dispatch, and dockward-ports' names, JSON members and writes, all read its rows, so that a
// field is added or changed in one place; what can't be read from it at run time is checked
// against it when compiling.

#include "datafile/field_rules.h"
#include "datafile/layout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace dockward {

// The names scripts know the amounts and productions by: the table gives them, and the rule of
// each names the other field of its product in its reasons.
namespace field_names {
inline constexpr std::array<std::string_view, 3> kOnHand = {"fuel_ore_on_hand", "organics_on_hand",
                                                            "equipment_on_hand"};
inline constexpr std::array<std::string_view, 3> kProduction = {
    "fuel_ore_production", "organics_production", "equipment_production"};
} // namespace field_names

// The integer fields that each number's accepted answer writes, in the order written.
namespace field_writes {
// The stored class, then the price changes, whose signs the class sets.
inline constexpr std::array<IntegerSpot, 4> kClass = {
    port_fields::kStoredClass, port_fields::kPriceChange[0], port_fields::kPriceChange[1],
    port_fields::kPriceChange[2]};
inline constexpr std::array<IntegerSpot, 1> kLastRobber = {port_fields::kLastRobber};

constexpr std::span<const IntegerSpot> OfProduct(const std::array<IntegerSpot, 3>& spots,
                                                 Product product) {
  return std::span(spots).subspan(IndexOf(product), 1);
}
} // namespace field_writes

namespace field_table {

inline constexpr std::string_view kOnHandNote =
    "(Note: must be no more than ten times the production per day)";
// The fuel ore note has its "be"; the other two have never had it.
inline constexpr std::string_view kFuelOreProductionNote =
    "(Note: must be no less than 1/10 of the total available, no more than 3270)";
inline constexpr std::string_view kProductionNote =
    "(Note: must no less than 1/10 of the total available, no more than 3270)";
inline constexpr std::string_view kPriceChangeQuestion =
    "What should the maximum change in price be, percentagewise? (1-100)";

constexpr WritableField OnHandField(char key, std::string_view label, std::string_view column,
                                    std::string_view question, Product product) {
  return {.key = key,
          .name = field_names::kOnHand[IndexOf(product)],
          .label = label,
          .section = ScreenSection::kOnHand,
          .shown = ShownAs::kNumber,
          .column = column,
          .question = question,
          .note = kOnHandNote,
          .answer = AnswerKind::kNumber,
          .product = product,
          .rule = field_rules::OnHandRule,
          .held = field_rules::HeldOnHand,
          .put = field_rules::PutOnHand,
          .numbers = field_writes::OfProduct(port_fields::kOnHand, product)};
}

constexpr WritableField ProductionField(char key, std::string_view label, std::string_view column,
                                        std::string_view question, std::string_view note,
                                        Product product) {
  return {.key = key,
          .name = field_names::kProduction[IndexOf(product)],
          .label = label,
          .section = ScreenSection::kProduction,
          .shown = ShownAs::kNumber,
          .column = column,
          .question = question,
          .note = note,
          .answer = AnswerKind::kNumber,
          .product = product,
          .rule = field_rules::ProductionRule,
          .held = field_rules::HeldProduction,
          .put = field_rules::PutProduction,
          .numbers = field_writes::OfProduct(port_fields::kProduction, product)};
}

constexpr WritableField PriceChangeField(char key, std::string_view name, std::string_view label,
                                         Product product) {
  return {.key = key,
          .name = name,
          .label = label,
          .section = ScreenSection::kPriceChanges,
          .shown = ShownAs::kNumber,
          .question = kPriceChangeQuestion,
          .answer = AnswerKind::kNumber,
          .product = product,
          .refuse_before = field_rules::RefuseNoTradePort,
          .rule = field_rules::PriceChangeRule,
          .held = field_rules::HeldPriceChange,
          .put = field_rules::PutPriceChange,
          .numbers = field_writes::OfProduct(port_fields::kPriceChange, product)};
}

} // namespace field_table

// In the order of the record screen: A to J, then 1 to 3. A member a row leaves out is empty:
// no column, note, refusal before the question, text field, put or held text.
inline constexpr std::array<WritableField, 13> kWritableFields = {{
    {.key = 'A',
     .name = "name",
     .label = "PortName",
     .section = ScreenSection::kNames,
     .shown = ShownAs::kText,
     .question = "Enter a new name for this port, maximum of 20 characters.",
     .answer = AnswerKind::kText,
     .text = port_fields::kPortName,
     .rule = field_rules::NameRule,
     .held = field_rules::HeldName,
     .held_text = &PortRecord::port_name},
    {.key = 'B',
     .name = "class",
     .label = "Class",
     .section = ScreenSection::kNames,
     .shown = ShownAs::kNumber,
     .question = "What class should this port be?",
     .answer = AnswerKind::kNumber,
     .refuse_before = field_rules::RefuseFixedClassPort,
     .rule = field_rules::ClassRule,
     .held = field_rules::HeldClass,
     .put = field_rules::PutClass,
     .numbers = field_writes::kClass},
    {.key = 'C',
     .name = "last_ship",
     .label = "Last Ship to Port",
     .section = ScreenSection::kNames,
     .shown = ShownAs::kText,
     .question = "What's the name of the last ship to dock here? (Max 20 characters)",
     .answer = AnswerKind::kText,
     .text = port_fields::kLastShipName,
     .rule = field_rules::NameRule,
     .held = field_rules::HeldName,
     .held_text = &PortRecord::last_ship_name},
    {.key = 'D',
     .name = "last_robber",
     .label = "Last Robbed By",
     .section = ScreenSection::kNames,
     .shown = ShownAs::kNameOfUser,
     .question = "Who was the last user to rob this port? (2-150, <CR> for nobody)",
     .answer = AnswerKind::kNumberOrNothing,
     .rule = field_rules::RobberRule,
     .held = field_rules::HeldRobber,
     .put = field_rules::PutRobber,
     .held_text = &PortRecord::robber_name,
     .numbers = field_writes::kLastRobber},
    field_table::OnHandField('E', "Ore On Hand", "ORE_ON",
                             "How much Fuel Ore should this port have available to trade?",
                             Product::kFuelOre),
    field_table::OnHandField('F', "Org On Hand", "ORG_ON",
                             "How much Organics should this port have available to trade?",
                             Product::kOrganics),
    field_table::OnHandField('G', "Equ On Hand", "EQU_ON",
                             "How much Equipment should this port have available to trade?",
                             Product::kEquipment),
    field_table::ProductionField('H', "Ore Production/Day", "ORE/DAY",
                                 "How much Fuel Ore should this port produce every day?",
                                 field_table::kFuelOreProductionNote, Product::kFuelOre),
    field_table::ProductionField('I', "Org Production/Day", "ORG/DAY",
                                 "How much Organics should this port produce every day?",
                                 field_table::kProductionNote, Product::kOrganics),
    field_table::ProductionField('J', "Equ Production/Day", "EQU/DAY",
                                 "How much Equipment should this port produce every day?",
                                 field_table::kProductionNote, Product::kEquipment),
    field_table::PriceChangeField('1', "fuel_ore_price_change", "Fuel Ore", Product::kFuelOre),
    field_table::PriceChangeField('2', "organics_price_change", "Organics", Product::kOrganics),
    field_table::PriceChangeField('3', "equipment_price_change", "Equipment", Product::kEquipment),
}};

// The fields whose number is a user's, shown by the user's name.
inline constexpr std::size_t kUserNameFieldCount = static_cast<std::size_t>(
    std::ranges::count(kWritableFields, ShownAs::kNameOfUser, &WritableField::shown));

namespace field_table {

// The distinct fields the rows write, as many as found; room for every write of every row.
struct SpotList {
  std::array<FieldSpot, 4 * kWritableFields.size()> spots{};
  std::size_t count = 0;
};

constexpr SpotList DistinctWrittenSpots() {
  SpotList list;
  for (const WritableField& field : kWritableFields) {
    VisitWrites(field, [&list](FieldSpot spot) {
      const auto seen = std::span(list.spots).first(list.count);
      if (std::ranges::none_of(seen, [spot](FieldSpot other) { return SameSpot(other, spot); })) {
        list.spots[list.count++] = spot;
      }
    });
  }
  return list;
}

} // namespace field_table

// Every field that any rule writes, once each, in file order.
inline constexpr auto kWrittenFieldSpots = [] {
  constexpr field_table::SpotList kList = field_table::DistinctWrittenSpots();
  std::array<FieldSpot, kList.count> spots{};
  std::copy_n(kList.spots.begin(), kList.count, spots.begin());
  std::ranges::sort(spots, {}, &FieldSpot::offset);
  return spots;
}();

} // namespace dockward
