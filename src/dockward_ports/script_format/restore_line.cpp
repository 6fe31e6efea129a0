/*
 * Compares two states of a port by their shown values and builds one JSON line from the fields
 * that differ. Each differing value is also read as apply would read it, and those that read well
 * are checked together against the starting record. A refused value still stays in the line; the
 * refusals are reported beside it.
 */
#include "dockward_ports/script_format/restore_line.h"

#include "datafile/field_rules.h"
#include "dockward_ports/script_format/assignment.h"
#include "dockward_ports/script_format/shown_values.h"
#include "dockward_ports/script_format/wanted_state.h"

#include <nlohmann/json.hpp>

namespace dockward::ports {

namespace {

// The value as apply reads it from a line.
GivenValue GivenAs(const WritableField& field, const nlohmann::json& value) {
  return value.is_string() ? ValueFromText(field, value.get<std::string>())
                           : ValueFromNumber(field, value.get<std::int16_t>(), value.dump());
}

} // namespace

RestoreLine MakeRestoreLine(std::int16_t port, const PortBytes& from, const PortBytes& to) {
  PortRecord now;
  PortRecord wanted_record;
  DecodePortRecord(port, from, now);
  DecodePortRecord(port, to, wanted_record);
  RestoreLine restore;
  nlohmann::ordered_json line;
  WantedPort wanted;
  for (const WritableField& field : WritableFields()) {
    const nlohmann::json value = ShownValue(field, to, wanted_record);
    // Bytes that differ without changing the shown value add nothing to the line.
    if (ShownValue(field, from, now) == value) {
      continue;
    }
    // ordered_json keeps insertion order, so adding the port just before the first difference puts
    // it first.
    if (line.empty()) {
      line[std::string(kPortKey)] = port;
    }
    line[std::string(field.name)] = value;
    GivenValue given = GivenAs(field, value);
    if (!given.problem.empty()) {
      restore.refusals.push_back("port " + std::to_string(port) + ": " + std::string(field.name) +
                                 " " + value.dump() + " " + given.problem);
    } else {
      wanted.Want(field, WantedField{std::move(given), value.dump(), 0});
    }
  }
  // The line is still a JSON null when nothing was added, and dumping it would give the text null.
  if (line.empty()) {
    return restore;
  }
  for (FieldRefusal& refusal : CheckWantedPort(port, from, wanted).refusals) {
    restore.refusals.push_back(std::move(refusal.text));
  }
  restore.text = line.dump() + "\n";
  return restore;
}

} // namespace dockward::ports
