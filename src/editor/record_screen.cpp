#include "editor/record_screen.h"

#include "editor/colours.h"

#include <array>

namespace dockward {

namespace {

constexpr std::int16_t kTextFieldFlag = 1;
constexpr std::int16_t kNumberFieldFlag = 0;

struct QuantityLine {
  std::string_view key;
  std::string_view label;
};

constexpr std::array<QuantityLine, 3> kOnHandLines = {
    {{"E", "Ore On Hand"}, {"F", "Org On Hand"}, {"G", "Equ On Hand"}}};
constexpr std::array<QuantityLine, 3> kProductionLines = {
    {{"H", "Ore Production/Day"}, {"I", "Org Production/Day"}, {"J", "Equ Production/Day"}}};
constexpr std::array<QuantityLine, 3> kPriceChangeItems = {
    {{"1", "Fuel Ore"}, {"2", "Organics"}, {"3", "Equipment"}}};

void ShowQuantities(Console& console, const std::array<QuantityLine, 3>& lines,
                    const std::array<std::int16_t, 3>& values) {
  for (std::size_t product = 0; product < lines.size(); ++product) {
    ShowFieldLabel(console, lines[product].key, lines[product].label, kNumberFieldFlag);
    console.PrintInteger(values[product], true);
  }
}

} // namespace

PortRecord LoadPortRecord(DataFile& file, Console& console, std::int16_t port) {
  PortRecord record;
  LoadPortRecord(file, console, port, record);
  return record;
}

void LoadPortRecord(DataFile& file, Console& console, std::int16_t port, PortRecord& record) {
  LoadPortRecord(file, port, record, [&console] { console.PrintText("", true); });
}

void ShowFieldLabel(Console& console, std::string_view key, std::string_view label,
                    std::int16_t flag) {
  console.SetForeground(kColours.bracket);
  console.PrintText("[", false);
  console.SetForeground(kColours.key);
  console.PrintText(key, false);
  console.SetForeground(kColours.bracket);
  console.PrintText("] ", false);
  console.SetForeground(kColours.label);
  console.PrintText(label, false);
  console.SetForeground(kColours.separator);
  console.PrintText(flag == kTextFieldFlag ? std::string_view(" : ") : std::string_view(" :"),
                    false);
  console.SetForeground(kColours.value);
}

void ShowRecordScreen(Console& console, const PortRecord& record) {
  ShowFieldLabel(console, "A", "PortName", kTextFieldFlag);
  console.PrintText(record.port_name, true);
  ShowFieldLabel(console, "B", "Class", kNumberFieldFlag);
  console.PrintInteger(record.port_class, true);
  ShowFieldLabel(console, "C", "Last Ship to Port", kTextFieldFlag);
  console.PrintText(record.last_ship_name, true);
  ShowFieldLabel(console, "D", "Last Robbed By", kTextFieldFlag);
  console.PrintText(IsNamedUser(record.robber) ? std::string_view(record.robber_name) : "Nobody",
                    true);
  ShowQuantities(console, kOnHandLines, record.on_hand);
  console.PrintText("", true);
  ShowQuantities(console, kProductionLines, record.production);
  console.PrintText("", true);
  console.PrintText("Maximum Changes in price :", true);
  for (std::size_t product = 0; product < kPriceChangeItems.size(); ++product) {
    ShowFieldLabel(console, kPriceChangeItems[product].key, kPriceChangeItems[product].label,
                   kNumberFieldFlag);
    console.PrintInteger(record.price_change[product], false);
    console.PrintText(product + 1 < kPriceChangeItems.size() ? "% " : "%", false);
  }
  console.PrintText("", true);
  console.PrintText("", true);
}

} // namespace dockward
