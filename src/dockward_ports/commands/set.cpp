/*
 * Turns the operands of one command line into a single wanted state for one port, has it checked
 * against the record, and hands the result to WriteChanges. A malformed operand ends the run at
 * once, before the data file is opened. Refused values are instead reported one by one and
 * counted, and a single one is enough to stop the write. The same wanted state serves twice: for
 * the first check, and for the recheck WriteChanges asks for once it has read the port again under
 * the lock.
 */
#include "dockward_ports/commands/change_writer.h"
#include "dockward_ports/commands/help_field_lists.h"
#include "dockward_ports/commands/subcommand_definition.h"
#include "dockward_ports/commands/writing_options_help.h"
#include "dockward_ports/output/counted.h"
#include "dockward_ports/output/exit_status.h"
#include "dockward_ports/output/problem_report.h"
#include "dockward_ports/script_format/assignment.h"
#include "dockward_ports/script_format/port_book.h"
#include "dockward_ports/script_format/port_list.h"
#include "dockward_ports/script_format/wanted_state.h"
#include "services/error.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace dockward::ports {

namespace {

// An operand split but not yet judged: the field is known, so the pointer is not null, while the
// value is still the text as typed.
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
  // The first equals sign splits, so name=A=B asks for the name A=B, and last_robber= gives an
  // empty value rather than an error.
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
  // An empty value is shown as a pair of quotes, since the message would otherwise have a gap
  // where the value belongs.
  if (field.answer != AnswerKind::kText) {
    return value.empty() ? "\"\"" : CutForMessage(value);
  }
  return QuotedText(value);
}

int RunSet(FileSystem&, DataFileAccess& data_file, const CommandLine& line,
           const Outputs& outputs) {
  const std::optional<std::int16_t> port = ReadPortNumber(line.operands[0]);
  if (!port) {
    RaiseError(kUsageError, "set: '" + line.operands[0] + "' is not a port from 1 to 400");
  }
  // Every operand is split before the data file is opened, so a misspelt field in the last one is
  // told ahead of any trouble with the file.
  std::vector<Assignment> assignments;
  for (std::size_t i = 1; i < line.operands.size(); ++i) {
    assignments.push_back(ReadAssignment(line.operands[i]));
  }
  PortBook book(data_file.Open().File());
  std::size_t refused = 0;
  WantedPorts wanted;
  // The recheck below reads through this reference, so wanted has to live until WriteChanges
  // returns.
  WantedPort& fields = wanted[*port];
  for (const Assignment& assignment : assignments) {
    const WritableField& field = *assignment.field;
    GivenValue given = ValueFromText(field, assignment.value);
    const std::string quoted = Quoted(field, assignment.value);
    // A value that can't be read never enters the wanted state, but the loop goes on, so that one
    // run tells the problems of all the assignments.
    if (!given.problem.empty()) {
      ReportProblem(outputs.err, "port " + std::to_string(*port) + ": " + std::string(field.name) +
                                     " " + quoted + " " + given.problem);
      ++refused;
    } else {
      fields.Want(field, WantedField{std::move(given), quoted, 0});
    }
  }
  // Runs even when some values were already refused; the rules then judge the remaining ones
  // without them.
  for (const FieldRefusal& refusal : CheckWantedPorts(book, wanted)) {
    ReportProblem(outputs.err, refusal.text);
    ++refused;
  }
  // With one value unreadable and another refused by its rule, two problems are reported and the
  // run ends with "set: 2 assignments refused, nothing written".
  if (refused != 0) {
    RaiseError(kDataRefused, "set: " + Counted(refused, "assignment", "assignments") +
                                 " refused, nothing written");
  }
  // Counts operands, not fields: giving the same field twice makes 2 assignments, though only the
  // later value is wanted.
  const std::size_t count = assignments.size();
  const std::string tally = "set: " + Counted(count, "assignment", "assignments");
  WriteChanges(book, outputs, {line.dry_run, line.verbose, tally, "set", line.undo_file},
               [&](std::int16_t again) -> std::optional<std::string> {
                 // May be called again if another program writes meanwhile, so fields is read in
                 // place and not moved from. A dry run doesn't call it.
                 if (std::optional<FieldRefusal> refusal = RecheckWantedPort(book, again, fields)) {
                   return std::move(refusal->text);
                 }
                 return std::nullopt;
               });
  return kSuccess;
}

constexpr std::string_view kSetHelp =
    R"(Usage: dockward-ports set PORT FIELD=VALUE... [--dry-run] [-v] [--undo FILE]
Change fields of one port. The assignments are the port's wanted state, the
later of a field's over the earlier; each is checked by the rule of dockward's
edit of that field against the record as all of them leave it, also when the
value is the one shown. Only when every one is accepted are the bytes that
differ written.

FIELD is one of name, class, last_ship, last_robber, fuel_ore_on_hand,
organics_on_hand, equipment_on_hand, fuel_ore_production, organics_production,
equipment_production, fuel_ore_price_change, organics_price_change,
equipment_price_change. A number is a plain integer; a name is 1 to 20
characters that dockward can type; last_robber= or 0 sets nobody.

)";

// The list is read up to the next full stop, so a field added to the table, renamed or moved stops
// the build until the help follows.
static_assert(ListsInOrder(kSetHelp, "FIELD is one of ", kFieldNames),
              "set's help lists other fields than the table");

// RunSet takes the port from operands[0] and the assignments from the second operand on, so both
// have to be present before it runs.
constexpr std::array<std::string_view, 2> kNeededOperands = {"no PORT given",
                                                             "no FIELD=VALUE given"};

} // namespace

// Declaring kWrites also makes opening the file give a note when it has more than one hard link.
constexpr SubcommandDefinition kSetSubcommand = {
    .subcommand = Subcommand::kSet,
    .name = "set",
    .synopsis = "PORT FIELD=VALUE...",
    .summary = "change fields of one port",
    .needed_operands = kNeededOperands,
    .most_operands = kAnyNumber,
    .options = {Option::kDryRun, Option::kVerbose, Option::kUndo},
    .help = {kSetHelp, kWritingOptionsHelp},
    .data_file = DataFileUse::kWrites,
    .run = RunSet,
};

} // namespace dockward::ports
