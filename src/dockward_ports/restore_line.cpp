/*
 * Builds the JSON line that takes a port from one state of its record to another. MakeRestoreLine
 * gathers the fields whose shown values differ, then tries them with TryField against a working
 * copy of the record. An accepted value is stored in that copy, so the next field is judged on the
 * state that the earlier keys leave behind. The order in which fields are taken becomes the order
 * of the keys.
 */
#include "dockward_ports/restore_line.h"

#include "datafile/field_rules.h"
#include "datafile/fields.h"
#include "dockward_ports/assignment.h"
#include "dockward_ports/port_book.h"
#include "dockward_ports/shown_values.h"

#include <nlohmann/json.hpp>

namespace dockward::ports {

namespace {

// The raw bytes with the record decoded from them. Whoever changes the bytes must decode again, or
// the rules would judge the old state.
struct Record {
  Record(std::int16_t port, const PortBytes& record_bytes) : bytes(record_bytes) {
    DecodePortRecord(port, bytes, record);
  }
  PortBytes bytes;
  PortRecord record;
};

// The value as apply reads it from the line, then given to the field's rule on the record as
// the fields taken before left it: the stores, or the refusal.
struct Trial {
  FieldOutcome outcome;
  std::string refusal;
};

Trial TryField(const WritableField& field, std::int16_t port, const Record& now,
               const nlohmann::json& value) {
  // A value that is no string must convert to a number, since get throws otherwise.
  const GivenValue given = value.is_string()
                               ? ValueFromText(field, value.get<std::string>())
                               : ValueFromNumber(field, value.get<std::int16_t>(), value.dump());
  const std::string subject =
      "port " + std::to_string(port) + ": " + std::string(field.name) + " " + value.dump();
  if (!given.problem.empty()) {
    return {{}, subject + " " + given.problem};
  }
  FieldOutcome outcome =
      ApplyFieldRule(field, port, now.record, FieldAnswer{given.text, given.number});
  std::string refusal;
  if (outcome.refusal) {
    refusal = subject + (outcome.refusal->reason.empty() ? "" : " " + outcome.refusal->reason) +
              ": " + std::string(outcome.refusal->text);
  }
  return {std::move(outcome), std::move(refusal)};
}

} // namespace

RestoreLine MakeRestoreLine(std::int16_t port, const PortBytes& from, const PortBytes& to) {
  Record now(port, from);
  const Record wanted(port, to);
  std::vector<std::pair<const WritableField*, nlohmann::json>> differing;
  for (const WritableField& field : WritableFields()) {
    nlohmann::json value = ShownValue(field, wanted.bytes, wanted.record);
    // Shown values are compared, not bytes: a difference that no writable field shows gives no
    // key, and with no key at all the text stays empty.
    if (ShownValue(field, now.bytes, now.record) != value) {
      differing.emplace_back(&field, std::move(value));
    }
  }
  RestoreLine restore;
  if (differing.empty()) {
    return restore;
  }
  // An ordered_json keeps keys as they were inserted; the plain json type would sort them by name
  // and lose the order found below.
  nlohmann::ordered_json line;
  line[std::string(kPortKey)] = port;
  while (!differing.empty()) {
    auto taken = differing.begin();
    Trial trial;
    // Each round starts again at the first field left, because the last store may have made room
    // for it. If A is refused until B has grown, round one skips A and takes B, round two takes A,
    // and the line holds B before A.
    for (; taken != differing.end(); ++taken) {
      trial = TryField(*taken->first, port, now, taken->second);
      if (trial.refusal.empty()) {
        break;
      }
    }
    // All the fields left were refused. The first is tried again, since trial now holds the
    // refusal of the last one; its value still goes into the line, but the working copy stays
    // unchanged.
    if (taken == differing.end()) {
      taken = differing.begin();
      trial = TryField(*taken->first, port, now, taken->second);
      restore.refusals.push_back(trial.refusal);
    } else {
      StoreOutcome(now.bytes, trial.outcome);
      DecodePortRecord(port, now.bytes, now.record);
    }
    line[std::string(taken->first->name)] = taken->second;
    // One field leaves the list in each round, accepted or refused, so the loop ends.
    differing.erase(taken);
  }
  restore.text = line.dump() + "\n";
  return restore;
}

} // namespace dockward::ports
