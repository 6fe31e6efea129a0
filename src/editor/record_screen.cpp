#include "editor/record_screen.h"

#include "datafile/writable_fields.h"
#include "editor/colours.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

namespace dockward {

namespace {

// How the screen lays out the fields of a section: after an empty line or not, below a heading
// line or not, and each on a line of its own or side by side, each value followed by its unit.
struct SectionLayout {
  ScreenSection section;
  bool empty_line_before;
  std::string_view heading;
  bool side_by_side;
  std::string_view unit;
};

constexpr std::array<SectionLayout, 4> kSectionLayouts = {{
    {ScreenSection::kNames, false, {}, false, {}},
    {ScreenSection::kOnHand, false, {}, false, {}},
    {ScreenSection::kProduction, true, {}, false, {}},
    {ScreenSection::kPriceChanges, true, "Maximum Changes in price :", true, "%"},
}};

// Each section that a field stands in is laid out, in the table's order of sections.
constexpr bool LaysOutEverySection() {
  for (const WritableField& field : kWritableFields) {
    if (std::ranges::find(kSectionLayouts, field.section, &SectionLayout::section) ==
        kSectionLayouts.end()) {
      return false;
    }
  }
  return std::ranges::is_sorted(kSectionLayouts, {}, &SectionLayout::section);
}

static_assert(LaysOutEverySection(),
              "a field stands in a section that the screen has no layout for");

// A field's key as the screen prints it.
std::string_view KeyText(const WritableField& field) {
  // The key is a single char with no terminator, so the length is given; the view points into the
  // field and must not outlive it.
  return {&field.key, 1};
}

void ShowLabelOf(Console& console, const WritableField& field) {
  ShowFieldLabel(console, KeyText(field), field.label, field.shown);
}

// For kNameOfUser and kNumber, field.held must give a number, as it is dereferenced without a
// test; for kText it isn't asked.
void ShowValueOf(Console& console, const WritableField& field, const PortRecord& record,
                 bool end_line) {
  switch (field.shown) {
  case ShownAs::kText:
    console.PrintText(record.*field.held_text, end_line);
    return;
  case ShownAs::kNameOfUser:
    console.PrintText(IsNamedUser(*field.held(field, record))
                          ? std::string_view(record.*field.held_text)
                          : "Nobody",
                      end_line);
    return;
  case ShownAs::kNumber:
    console.PrintInteger(*field.held(field, record), end_line);
    return;
  }
}

// The section's fields, each on a line of its own, or side by side on one line with the unit
// and a blank after each value, the last value's unit ending the line.
void ShowSection(Console& console, const PortRecord& record, const SectionLayout& layout) {
  if (layout.empty_line_before) {
    console.PrintText("", true);
  }
  if (!layout.heading.empty()) {
    console.PrintText(layout.heading, true);
  }
  const std::span<const WritableField> fields = WritableFields();
  for (std::size_t row = 0; row < fields.size(); ++row) {
    if (fields[row].section != layout.section) {
      continue;
    }
    ShowLabelOf(console, fields[row]);
    if (!layout.side_by_side) {
      ShowValueOf(console, fields[row], record, true);
      continue;
    }
    const bool last = row + 1 == fields.size() || fields[row + 1].section != layout.section;
    ShowValueOf(console, fields[row], record, false);
    const std::string unit = std::string(layout.unit) + (last ? "" : " ");
    console.PrintText(unit, false);
  }
  if (layout.side_by_side) {
    console.PrintText("", true);
  }
}

} // namespace

void LoadAndShowRecordScreen(DataFile& file, Console& console, std::int16_t port,
                             PortRecord& record) {
  LoadPortRecord(file, port, record, LoadPart::kUpToStock);
  console.PrintText("", true);
  LoadPortRecord(file, port, record, LoadPart::kProduction);
  ShowRecordScreen(console, record);
}

void ShowFieldLabel(Console& console, std::string_view key, std::string_view label, ShownAs shown) {
  console.SetForeground(kColours.bracket);
  console.PrintText("[", false);
  console.SetForeground(kColours.key);
  console.PrintText(key, false);
  console.SetForeground(kColours.bracket);
  console.PrintText("] ", false);
  console.SetForeground(kColours.label);
  console.PrintText(label, false);
  console.SetForeground(kColours.separator);
  console.PrintText(shown == ShownAs::kNumber ? std::string_view(" :") : std::string_view(" : "),
                    false);
  console.SetForeground(kColours.value);
}

void ShowRecordScreen(Console& console, const PortRecord& record) {
  for (const SectionLayout& layout : kSectionLayouts) {
    ShowSection(console, record, layout);
  }
  console.PrintText("", true);
}

} // namespace dockward
