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

inline constexpr TextFieldSpot kNoText = {};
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
  return {key,
          field_names::kOnHand[IndexOf(product)],
          label,
          ScreenSection::kOnHand,
          ShownAs::kNumber,
          column,
          question,
          kOnHandNote,
          AnswerKind::kNumber,
          product,
          kNoText,
          nullptr,
          field_rules::OnHandRule,
          field_rules::HeldOnHand,
          field_rules::PutOnHand,
          nullptr,
          field_writes::OfProduct(port_fields::kOnHand, product)};
}

constexpr WritableField ProductionField(char key, std::string_view label, std::string_view column,
                                        std::string_view question, std::string_view note,
                                        Product product) {
  return {key,
          field_names::kProduction[IndexOf(product)],
          label,
          ScreenSection::kProduction,
          ShownAs::kNumber,
          column,
          question,
          note,
          AnswerKind::kNumber,
          product,
          kNoText,
          nullptr,
          field_rules::ProductionRule,
          field_rules::HeldProduction,
          field_rules::PutProduction,
          nullptr,
          field_writes::OfProduct(port_fields::kProduction, product)};
}

constexpr WritableField PriceChangeField(char key, std::string_view name, std::string_view label,
                                         Product product) {
  return {key,
          name,
          label,
          ScreenSection::kPriceChanges,
          ShownAs::kNumber,
          {},
          kPriceChangeQuestion,
          std::nullopt,
          AnswerKind::kNumber,
          product,
          kNoText,
          field_rules::RefuseNoTradePort,
          field_rules::PriceChangeRule,
          field_rules::HeldPriceChange,
          field_rules::PutPriceChange,
          nullptr,
          field_writes::OfProduct(port_fields::kPriceChange, product)};
}

} // namespace field_table

// In the order of the record screen: A to J, then 1 to 3.
inline constexpr std::array<WritableField, 13> kWritableFields = {{
    {'A',
     "name",
     "PortName",
     ScreenSection::kNames,
     ShownAs::kText,
     {},
     "Enter a new name for this port, maximum of 20 characters.",
     std::nullopt,
     AnswerKind::kText,
     Product::kFuelOre,
     port_fields::kPortName,
     nullptr,
     field_rules::NameRule,
     field_rules::HeldName,
     nullptr,
     &PortRecord::port_name,
     {}},
    {'B',
     "class",
     "Class",
     ScreenSection::kNames,
     ShownAs::kNumber,
     {},
     "What class should this port be?",
     std::nullopt,
     AnswerKind::kNumber,
     Product::kFuelOre,
     field_table::kNoText,
     field_rules::RefuseFixedClassPort,
     field_rules::ClassRule,
     field_rules::HeldClass,
     field_rules::PutClass,
     nullptr,
     field_writes::kClass},
    {'C',
     "last_ship",
     "Last Ship to Port",
     ScreenSection::kNames,
     ShownAs::kText,
     {},
     "What's the name of the last ship to dock here? (Max 20 characters)",
     std::nullopt,
     AnswerKind::kText,
     Product::kFuelOre,
     port_fields::kLastShipName,
     nullptr,
     field_rules::NameRule,
     field_rules::HeldName,
     nullptr,
     &PortRecord::last_ship_name,
     {}},
    {'D',
     "last_robber",
     "Last Robbed By",
     ScreenSection::kNames,
     ShownAs::kNameOfUser,
     {},
     "Who was the last user to rob this port? (2-150, <CR> for nobody)",
     std::nullopt,
     AnswerKind::kNumberOrNothing,
     Product::kFuelOre,
     field_table::kNoText,
     nullptr,
     field_rules::RobberRule,
     field_rules::HeldRobber,
     field_rules::PutRobber,
     &PortRecord::robber_name,
     field_writes::kLastRobber},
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
