/*
 * Compares each port's stored bytes with its changed bytes, writes the fields that differ and
 * prints them on request. A dry run takes the same path without the writes, so it prints the lines
 * a verbose run would. The flush comes once, after the last port, and only if something was
 * written.
 */
#include "dockward_ports/change_writer.h"

#include "datafile/fields.h"
#include "datafile/writable_fields.h"
#include "dockward_ports/shown_values.h"
#include "dockward_ports/signal_hold.h"

#include <span>
#include <string>

namespace dockward::ports {

namespace {

// The result is a view into bytes, not a copy, so it must not outlive them.
std::span<const std::uint8_t> FieldBytes(const PortBytes& bytes, FieldSpot spot) {
  return std::span(bytes).subspan(static_cast<std::size_t>(spot.offset), spot.width);
}

bool Differs(const PortState& state, FieldSpot spot) {
  const auto stored = FieldBytes(state.stored, spot);
  const auto changed = FieldBytes(state.changed, spot);
  return !std::equal(stored.begin(), stored.end(), changed.begin());
}

// The lines of the port's changes, as the keys of show --json give them. The signs that a class
// sets show in the class.
std::string ChangeLines(std::int16_t port, const PortState& state) {
  // state.record goes with the changed bytes, so the old values need a record decoded afresh from
  // the stored ones.
  PortRecord stored_record;
  DecodePortRecord(port, state.stored, stored_record);
  std::string lines;
  for (const WritableField& field : WritableFields()) {
    const nlohmann::json old_value = ShownValue(field, state.stored, stored_record);
    const nlohmann::json new_value = ShownValue(field, state.changed, state.record);
    // The class's change stands also for the stored class, which nothing shows.
    const bool stored_class_changed =
        Writes(field, port_fields::kStoredClass) && Differs(state, port_fields::kStoredClass);
    // With a stored class of 3 and signs that give 2, setting class 2 shows 2 both before and
    // after; the second test still prints that line, so the write is not silent.
    if (old_value != new_value || stored_class_changed) {
      lines += std::to_string(port) + "\t" + std::string(field.name) + "\t" + old_value.dump() +
               "\t" + new_value.dump() + "\n";
    }
  }
  return lines;
}

} // namespace

void WriteChanges(PortBook& book, const Outputs& outputs, WriteMode mode) {
  const SignalHold hold;
  bool written = false;
  for (const auto& [port, state] : book.Ports()) {
    if (state.stored == state.changed) {
      continue;
    }
    if (!mode.dry_run) {
      // Only these spots are compared, so a difference outside them is not written.
      for (const FieldSpot spot : kWrittenFieldSpots) {
        if (Differs(state, spot)) {
          WriteField(book.File(), PortRecordBase(port) + spot.offset,
                     FieldBytes(state.changed, spot));
          written = true;
        }
      }
    }
    // This follows the port's writes, so if one of them throws, no line claims the change was
    // made.
    if (mode.dry_run || mode.verbose) {
      outputs.out->Write(ChangeLines(port, state));
    }
  }
  if (written) {
    FlushDataFile(book.File());
  }
}

} // namespace dockward::ports
