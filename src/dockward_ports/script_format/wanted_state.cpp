/*
 * Checks the values wanted for a port as one set and turns them into record bytes. The wanted
 * numbers are first put into a decoded copy of the record, then each wanted field's rule judges
 * its answer against that copy. The resulting stores are held back until no field is refused, so a
 * port's bytes take all the changes or none. The checks that work on a book start from its stored
 * bytes, not from earlier changes.
 */
#include "dockward_ports/script_format/wanted_state.h"

#include <algorithm>
#include <iterator>

namespace dockward::ports {

namespace {

// Subtracts addresses, so field must be an element of WritableFields() itself; the address of a
// copy would give no valid index.
std::size_t IndexOfField(const WritableField& field) {
  return static_cast<std::size_t>(&field - WritableFields().data());
}

std::string RefusalText(std::int16_t port, const WritableField& field, const WantedField& wanted,
                        const Refusal& refusal) {
  std::string text =
      "port " + std::to_string(port) + ": " + std::string(field.name) + " " + wanted.quoted;
  // With a reason the text reads port 7: NAME VALUE REASON: TEXT; without one, the second colon
  // follows the value directly.
  if (!refusal.reason.empty()) {
    text += " " + refusal.reason;
  }
  return text + ": " + std::string(refusal.text);
}

// The record as a pass of the editor would load it once every wanted number is in place.
PortRecord RecordAsWanted(std::int16_t port, const PortBytes& stored, const WantedPort& wanted) {
  PortRecord record;
  DecodePortRecord(port, stored, record);
  PortRecord result = record;
  const auto fields = WritableFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::optional<WantedField>& field = wanted.Fields()[i];
    // A wanted value without a number leaves the decoded record as it is.
    if (field && field->value.number) {
      PutHeldNumber(fields[i], port, result, *field->value.number);
    }
  }
  return result;
}

} // namespace

WantedPort::WantedPort() : fields_(WritableFields().size()) {}

void WantedPort::Want(const WritableField& field, WantedField wanted) {
  fields_[IndexOfField(field)] = std::move(wanted);
}

void WantedPort::Forget(const WritableField& field) {
  fields_[IndexOfField(field)].reset();
}

bool WantedPort::Empty() const {
  return std::none_of(fields_.begin(), fields_.end(),
                      [](const auto& field) { return field.has_value(); });
}

PortVerdict CheckWantedPort(std::int16_t port, const PortBytes& stored, const WantedPort& wanted) {
  const PortRecord result = RecordAsWanted(port, stored, wanted);
  const auto fields = WritableFields();
  PortVerdict verdict;
  std::vector<FieldStore> stores;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::optional<WantedField>& field = wanted.Fields()[i];
    if (!field) {
      continue;
    }
    FieldOutcome outcome = ApplyFieldRule(fields[i], port, result,
                                          FieldAnswer{field->value.text, field->value.number});
    if (outcome.refusal) {
      verdict.refusals.push_back(
          {field->line, RefusalText(port, fields[i], *field, *outcome.refusal)});
    } else {
      std::move(outcome.stores.begin(), outcome.stores.end(), std::back_inserter(stores));
    }
  }
  // After a refusal changed is just the stored bytes, so callers must look at refusals first.
  verdict.changed = stored;
  if (verdict.refusals.empty()) {
    PutStores(verdict.changed, stores);
  }
  return verdict;
}

std::vector<FieldRefusal> CheckWantedPorts(PortBook& book, const WantedPorts& wanted) {
  std::vector<FieldRefusal> refusals;
  for (const auto& [port, fields] : wanted) {
    PortVerdict verdict = CheckWantedPort(port, book.Port(port).stored, fields);
    // A refused port keeps whatever changed bytes the book already had.
    if (verdict.refusals.empty()) {
      book.Change(port, verdict.changed);
    }
    std::move(verdict.refusals.begin(), verdict.refusals.end(), std::back_inserter(refusals));
  }
  std::stable_sort(refusals.begin(), refusals.end(),
                   [](const FieldRefusal& a, const FieldRefusal& b) { return a.line < b.line; });
  return refusals;
}

// The book answers from its cached record, so a caller that needs the file's present content must
// call Reload first.
std::optional<FieldRefusal> RecheckWantedPort(PortBook& book, std::int16_t port,
                                              const WantedPort& wanted) {
  PortVerdict verdict = CheckWantedPort(port, book.Port(port).stored, wanted);
  if (!verdict.refusals.empty()) {
    return std::move(verdict.refusals.front());
  }
  book.Change(port, verdict.changed);
  return std::nullopt;
}

} // namespace dockward::ports
