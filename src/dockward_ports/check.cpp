/*
 * Examines the stored records of the chosen ports and lists what the field rules would not accept,
 * without assigning anything. Each port passes through two checks: one on the raw stored bytes,
 * for faults the decoded record can't show, and one that puts the record's numbers to the rules.
 * Both append to one text and one count, which are printed together at the end, and the count
 * decides the exit status.
 */
#include "datafile/fields.h"
#include "datafile/port_class.h"
#include "dockward_ports/exit_status.h"
#include "dockward_ports/opened_data_file.h"
#include "dockward_ports/port_book.h"
#include "dockward_ports/port_list.h"
#include "dockward_ports/subcommands.h"

#include <string>

namespace dockward::ports {

namespace {

// Adds the line and the count together, so the tally at the end agrees with the lines above it.
void Report(std::string& out, std::size_t& found, std::int16_t port, const std::string& what) {
  out += "port " + std::to_string(port) + ": " + what + "\n";
  ++found;
}

// The lengths that no name can have, and a stored class that the signs contradict.
void CheckStoredOnly(std::string& out, std::size_t& found, std::int16_t port,
                     const PortState& state) {
  for (const WritableField& field : WritableFields()) {
    if (field.answer != AnswerKind::kText) {
      continue;
    }
    // The length is taken from the raw bytes and compared with the room for the text: for a width
    // of 20, a length of 20 passes and 21 is reported.
    const std::uint8_t length = state.stored[static_cast<std::size_t>(field.text.length.offset)];
    if (length > field.text.text.width) {
      Report(out, found, port,
             std::string(field.name) + " length " + std::to_string(length) + " is more than " +
                 std::to_string(field.text.text.width));
    }
  }
  const std::int16_t stored_class = IntegerIn(state.stored, port_fields::kStoredClass);
  // Ports with a fixed class are left out; for the others the stored class must equal the one in
  // the decoded record.
  if (!HasFixedClass(port) && stored_class != state.record.port_class) {
    Report(out, found, port,
           "class " + std::to_string(stored_class) + " as stored disagrees with class " +
               std::to_string(state.record.port_class) +
               " from the signs of the price changes; set " + std::to_string(port) +
               " class=" + std::to_string(state.record.port_class) + " mends it");
  }
}

// Each number the record holds, given to its field's rule as an answer; the class is the
// one the signs give, which its rule always takes.
void CheckNumbers(std::string& out, std::size_t& found, std::int16_t port, const PortState& state) {
  for (const WritableField& field : WritableFields()) {
    const std::optional<std::int16_t> held = field.held(field, state.record);
    // A field that holds no number, or that is refused before any answer is looked at, has nothing
    // to put to the rule. The null test must come first, as not every field need have
    // refuse_before.
    if (!held || (field.refuse_before != nullptr && field.refuse_before(port, state.record))) {
      continue;
    }
    // A held 0 in such a field goes to the rule as empty text with the number 0; a held 5 goes as
    // "5" with 5.
    const bool nobody = field.answer == AnswerKind::kNumberOrNothing && *held == 0;
    const std::string text = nobody ? std::string() : std::to_string(*held);
    const FieldOutcome outcome = field.rule(field, state.record, FieldAnswer{text, *held});
    // Only the refusal is used; whatever else the outcome carries is dropped, so the record stays
    // as read.
    if (outcome.refusal) {
      Report(out, found, port,
             std::string(field.name) + " " + std::to_string(*held) + " " + outcome.refusal->reason);
    }
  }
}

} // namespace

int RunCheck(FileSystem& files, const CommandLine& line, const Outputs& outputs) {
  // The list is parsed before the data file is opened, so a list that raises an error leaves the
  // file untouched.
  const std::vector<std::int16_t> ports =
      ParsePortList(line.operands.empty() ? std::string_view("all") : line.operands[0]);
  OpenedDataFile opened(files, outputs.err);
  PortBook book(opened.File());
  std::string out;
  std::size_t found = 0;
  // A recovery counts as a problem, so the run ends with kFoundSomething even when every port is
  // sound.
  if (opened.Recovered()) {
    out +=
        opened.File().name + ": a dockward-ports run was cut short; its journal was dealt with\n";
    ++found;
  }
  for (const std::int16_t port : ports) {
    const PortState& state = book.Port(port);
    CheckStoredOnly(out, found, port, state);
    CheckNumbers(out, found, port, state);
  }
  out += std::to_string(found) + (found == 1 ? " problem" : " problems") + " found\n";
  outputs.out->Write(out);
  return found == 0 ? kSuccess : kFoundSomething;
}

} // namespace dockward::ports
