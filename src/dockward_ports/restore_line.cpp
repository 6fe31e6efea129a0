#include "dockward_ports/restore_line.h"

#include "datafile/field_rules.h"
#include "datafile/fields.h"
#include "dockward_ports/port_book.h"
#include "dockward_ports/shown_values.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

namespace dockward::ports {

namespace {

struct Record {
  Record(std::int16_t port, const PortBytes& record_bytes) : bytes(record_bytes) {
    DecodePortRecord(port, bytes, record);
  }
  PortBytes bytes;
  PortRecord record;
};

// The field's rule, given to's value as an answer, on the record as the fields taken before
// left it.
FieldOutcome TryField(const WritableField& field, std::int16_t port, const Record& now,
                      const Record& to) {
  const std::optional<std::int16_t> number = field.held(field, to.record);
  const bool nobody = field.answer == AnswerKind::kNumberOrNothing && number == 0;
  const std::string text = !number  ? std::string(TextIn(to.bytes, field.text))
                           : nobody ? std::string()
                                    : std::to_string(*number);
  return ApplyFieldRule(field, port, now.record, FieldAnswer{text, number});
}

} // namespace

std::string RestoreLine(std::int16_t port, const PortBytes& from, const PortBytes& to) {
  Record now(port, from);
  const Record wanted(port, to);
  std::vector<const WritableField*> differing;
  for (const WritableField& field : WritableFields()) {
    if (ShownValue(field, now.bytes, now.record) !=
        ShownValue(field, wanted.bytes, wanted.record)) {
      differing.push_back(&field);
    }
  }
  if (differing.empty()) {
    return {};
  }
  nlohmann::ordered_json line;
  line[std::string(kPortKey)] = port;
  while (!differing.empty()) {
    auto taken = differing.begin();
    FieldOutcome outcome;
    for (; taken != differing.end(); ++taken) {
      outcome = TryField(**taken, port, now, wanted);
      if (!outcome.refusal) {
        break;
      }
    }
    taken = taken == differing.end() ? differing.begin() : taken;
    if (!outcome.refusal) {
      StoreOutcome(now.bytes, outcome);
      DecodePortRecord(port, now.bytes, now.record);
    }
    line[std::string((*taken)->name)] = ShownValue(**taken, wanted.bytes, wanted.record);
    differing.erase(taken);
  }
  return line.dump() + "\n";
}

} // namespace dockward::ports
