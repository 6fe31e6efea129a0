/*
 * Loads a port's record and prints it as the editor's screen, driven by the table of writable
 * fields: a field's section decides where it appears and its ShownAs how its value is printed. The
 * load prints the screen's first line itself, so ShowRecordScreen has to follow it directly. A
 * label is printed before its value, because it leaves the value's colour in force.
 */
#include "editor/record_screen.h"

#include "datafile/field_rules.h"
#include "editor/colours.h"

#include <span>

namespace dockward {

namespace {

constexpr std::int16_t kTextFieldFlag = 1;
constexpr std::int16_t kNumberFieldFlag = 0;

// A field's key as the screen prints it.
std::string_view KeyText(const WritableField& field) {
  // The key is a single char with no terminator, so the length is given; the view points into the
  // field and must not outlive it.
  return {&field.key, 1};
}

void ShowLabelOf(Console& console, const WritableField& field) {
  ShowFieldLabel(console, KeyText(field), field.label,
                 field.shown == ShownAs::kNumber ? kNumberFieldFlag : kTextFieldFlag);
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

// A line for each field of the section.
void ShowFieldLines(Console& console, const PortRecord& record, ScreenSection section) {
  for (const WritableField& field : WritableFields()) {
    if (field.section == section) {
      ShowLabelOf(console, field);
      ShowValueOf(console, field, record, true);
    }
  }
}

// The price changes side by side on one line, each a percentage.
void ShowPriceChangeLine(Console& console, const PortRecord& record) {
  const std::span<const WritableField> fields = WritableFields();
  for (std::size_t row = 0; row < fields.size(); ++row) {
    if (fields[row].section != ScreenSection::kPriceChanges) {
      continue;
    }
    // The size is tested first so that the row after the table's end is never read. The fields of
    // this section must stand together in the table, as a gap would count as the end of the line.
    const bool last =
        row + 1 == fields.size() || fields[row + 1].section != ScreenSection::kPriceChanges;
    ShowLabelOf(console, fields[row]);
    ShowValueOf(console, fields[row], record, false);
    console.PrintText(last ? "%" : "% ", false);
  }
  console.PrintText("", true);
}

} // namespace

PortRecord LoadPortRecord(DataFile& file, Console& console, std::int16_t port) {
  PortRecord record;
  LoadPortRecord(file, console, port, record);
  return record;
}

void LoadPortRecord(DataFile& file, Console& console, std::int16_t port, PortRecord& record) {
  // The callback prints the empty line at the point in the load where it is called.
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
  // PrintInteger puts a blank or "-" before the digits, so a number needs no blank here: 400 shows
  // as " : 400" and -5 as " :-5".
  console.PrintText(flag == kTextFieldFlag ? std::string_view(" : ") : std::string_view(" :"),
                    false);
  console.SetForeground(kColours.value);
}

void ShowRecordScreen(Console& console, const PortRecord& record) {
  ShowFieldLines(console, record, ScreenSection::kNames);
  ShowFieldLines(console, record, ScreenSection::kOnHand);
  console.PrintText("", true);
  ShowFieldLines(console, record, ScreenSection::kProduction);
  console.PrintText("", true);
  // No colour is set for this heading, so it appears in the value colour left by the last label
  // above it.
  console.PrintText("Maximum Changes in price :", true);
  ShowPriceChangeLine(console, record);
  console.PrintText("", true);
}

} // namespace dockward
