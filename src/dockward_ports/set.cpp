/*
 * Runs the set command: a port and FIELD=VALUE operands become wanted values, which are checked
 * and then written. The operands are parsed before the data file is opened, so a malformed one
 * ends the run without opening it. Refused values are reported and counted rather than ending the
 * run at the first, and the count must be zero before WriteChanges is called. That call also gets
 * a callback that checks the port again.
 */
#include "dockward_ports/assignment.h"
#include "dockward_ports/change_writer.h"
#include "dockward_ports/exit_status.h"
#include "dockward_ports/opened_data_file.h"
#include "dockward_ports/port_book.h"
#include "dockward_ports/port_list.h"
#include "dockward_ports/problem_report.h"
#include "dockward_ports/subcommands.h"
#include "dockward_ports/wanted_state.h"
#include "services/error.h"

#include <cstdio>
#include <string>
#include <vector>

namespace dockward::ports {

namespace {

struct Assignment {
  const WritableField* field;
  std::string value;
};

std::string FieldNames() {
  std::string names;
  for (const WritableField& field : WritableFields()) {
    names += names.empty() ? "" : ", ";
    names += field.name;
  }
  return names;
}

Assignment ReadAssignment(std::string_view operand) {
  // Splits at the first equals sign, so last_ship=A=B gives the value A=B and last_ship= gives an
  // empty one.
  const std::size_t equals = operand.find('=');
  if (equals == std::string_view::npos) {
    RaiseError(kUsageError, "set: '" + std::string(operand) + "' is no FIELD=VALUE");
  }
  const std::string_view name = operand.substr(0, equals);
  const WritableField* field = FieldNamed(name);
  if (field == nullptr) {
    RaiseError(kUsageError,
               "set: unknown field '" + std::string(name) + "'; the fields are " + FieldNames());
  }
  return {field, std::string(operand.substr(equals + 1))};
}

// The value as a message quotes it: a name as a JSON string.
std::string Quoted(const WritableField& field, const std::string& value) {
  if (field.answer != AnswerKind::kText) {
    // An empty number is shown as a pair of quotes, since the message would otherwise have a gap
    // in its place.
    return value.empty() ? "\"\"" : CutForMessage(value);
  }
  return QuotedText(value);
}

} // namespace

// The caller must supply at least the port operand.
int RunSet(FileSystem& files, const CommandLine& line, const Outputs& outputs) {
  const std::optional<std::int16_t> port = ReadPortNumber(line.operands[0]);
  if (!port) {
    RaiseError(kUsageError, "set: '" + line.operands[0] + "' is not a port from 1 to 400");
  }
  std::vector<Assignment> assignments;
  for (std::size_t i = 1; i < line.operands.size(); ++i) {
    assignments.push_back(ReadAssignment(line.operands[i]));
  }
  OpenedDataFile opened(files, outputs.err);
  PortBook book(opened.File());
  std::size_t refused = 0;
  WantedPorts wanted;
  WantedPort& fields = wanted[*port];
  for (const Assignment& assignment : assignments) {
    const WritableField& field = *assignment.field;
    GivenValue given = ValueFromText(field, assignment.value);
    const std::string quoted = Quoted(field, assignment.value);
    // An unreadable value is left out of the wanted state, so the checks below still run on the
    // others and one run reports both kinds of refusal.
    if (!given.problem.empty()) {
      ReportProblem(outputs.err, "port " + std::to_string(*port) + ": " + std::string(field.name) +
                                     " " + quoted + " " + given.problem);
      ++refused;
    } else {
      fields.Want(field, WantedField{std::move(given), quoted, 0});
    }
  }
  for (const FieldRefusal& refusal : CheckWantedPorts(book, wanted)) {
    ReportProblem(outputs.err, refusal.text);
    ++refused;
  }
  // The book may already hold changed bytes when only the reading of a value failed, so this test
  // must come before WriteChanges.
  if (refused != 0) {
    RaiseError(kDataRefused, "set: " + std::to_string(refused) +
                                 (refused == 1 ? " assignment" : " assignments") +
                                 " refused, nothing written");
  }
  // Counts operands, not fields: giving one field twice makes two assignments, though only the
  // later value is wanted.
  const std::size_t count = assignments.size();
  const std::string tally =
      "set: " + std::to_string(count) + (count == 1 ? " assignment" : " assignments");
  // The callback captures book and fields by reference, so it must not be kept after RunSet
  // returns.
  WriteChanges(book, outputs, {line.dry_run, line.verbose, tally},
               [&](std::int16_t again) -> std::optional<std::string> {
                 if (std::optional<FieldRefusal> refusal = RecheckWantedPort(book, again, fields)) {
                   return std::move(refusal->text);
                 }
                 return std::nullopt;
               });
  return kSuccess;
}

} // namespace dockward::ports
