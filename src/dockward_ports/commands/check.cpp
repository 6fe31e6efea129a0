#include "datafile/fields.h"
#include "datafile/port_class.h"
#include "dockward_ports/commands/subcommand_definition.h"
#include "dockward_ports/output/counted.h"
#include "dockward_ports/output/exit_status.h"
#include "dockward_ports/script_format/port_book.h"
#include "dockward_ports/script_format/port_list.h"
#include "dockward_ports/script_format/shown_values.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace dockward::ports {

namespace {

// One stored value that a rule refuses: the line for people reads "port 5: " + subject, the
// value and the problem; a script knows the subject by its key. A finding of the whole file,
// such as a journal dealt with, has no port, subject or value, and its problem says it all.
struct Finding {
  std::optional<std::int16_t> port;
  std::string subject;
  std::string key;
  std::optional<int> value;
  std::string problem;
};

// The lengths that no name can have, and a stored class that the signs contradict. No key of
// show --json names either, so each has a key of its own.
void CheckStoredOnly(std::vector<Finding>& found, std::int16_t port, const PortState& state) {
  for (const WritableField& field : WritableFields()) {
    if (field.answer != AnswerKind::kText) {
      continue;
    }
    const std::uint8_t length = state.stored[static_cast<std::size_t>(field.text.length.offset)];
    if (length > field.text.text.width) {
      found.push_back({port, std::string(field.name) + " length",
                       std::string(field.name) + "_length", length,
                       "is more than " + std::to_string(field.text.text.width)});
    }
  }
  const std::int16_t stored_class = IntegerIn(state.stored, port_fields::kStoredClass);
  if (!HasFixedClass(port) && stored_class != state.record.port_class) {
    found.push_back({port, "class", "stored_class", stored_class,
                     "as stored disagrees with class " + std::to_string(state.record.port_class) +
                         " from the signs of the price changes; set " + std::to_string(port) +
                         " class=" + std::to_string(state.record.port_class) + " mends it"});
  }
}

// Each number the record holds, given to its field's rule as an answer; the class is the
// one the signs give, which its rule always takes.
void CheckNumbers(std::vector<Finding>& found, std::int16_t port, const PortState& state) {
  for (const WritableField& field : WritableFields()) {
    const std::optional<std::int16_t> held = field.held(field, state.record);
    if (!held || (field.refuse_before != nullptr && field.refuse_before(port, state.record))) {
      continue;
    }
    const bool nobody = field.answer == AnswerKind::kNumberOrNothing && *held == 0;
    const std::string text = nobody ? std::string() : std::to_string(*held);
    const FieldOutcome outcome = field.rule(field, state.record, FieldAnswer{text, *held});
    if (outcome.refusal) {
      found.push_back(
          {port, std::string(field.name), std::string(field.name), *held, outcome.refusal->reason});
    }
  }
}

std::string TextReport(const std::vector<Finding>& found) {
  std::string out;
  for (const Finding& finding : found) {
    out += finding.port ? "port " + std::to_string(*finding.port) + ": " + finding.subject + " " +
                              std::to_string(*finding.value) + " " + finding.problem + "\n"
                        : finding.problem + "\n";
  }
  return out + Counted(found.size(), "problem", "problems") + " found\n";
}

std::string JsonReport(const std::vector<Finding>& found) {
  std::string out;
  for (const Finding& finding : found) {
    nlohmann::ordered_json object;
    object[std::string(kPortKey)] = finding.port ? nlohmann::json(*finding.port) : nullptr;
    object["field"] = finding.port ? nlohmann::json(finding.key) : nullptr;
    object["value"] = finding.value ? nlohmann::json(*finding.value) : nullptr;
    object["problem"] = finding.problem;
    out += object.dump() + "\n";
  }
  return out;
}

int RunCheck(FileSystem&, DataFileAccess& data_file, const CommandLine& line,
             const Outputs& outputs) {
  const std::vector<std::int16_t> ports =
      ParsePortList(line.operands.empty() ? std::string_view("all") : line.operands[0]);
  OpenedDataFile& opened = data_file.Open();
  PortBook book(opened.File());
  std::vector<Finding> found;
  for (const std::string& note : opened.Recovery().notes) {
    found.push_back({std::nullopt, {}, {}, std::nullopt, note});
  }
  for (const std::int16_t port : ports) {
    const PortState& state = book.Port(port);
    CheckStoredOnly(found, port, state);
    CheckNumbers(found, port, state);
  }
  const std::string out = line.json ? JsonReport(found) : TextReport(found);
  outputs.out->Write(out);
  return found.empty() ? kSuccess : kFoundSomething;
}

constexpr std::string_view kCheckHelp =
    R"(Usage: dockward-ports check [PORTS] [--json]
List every stored value that dockward's editor would refuse to write, a name
whose length byte is above 20 and a stored class that disagrees with the class
the price changes give, one line each, then a line with the count. PORTS is
all by default. Reads only.

Exit status: 0 when nothing is found, 1 when something is.

Options:
      --json       write one JSON object a problem, with the keys port, field,
                   value and problem, and no count
      --help       show this help and exit
)";

} // namespace

constexpr SubcommandDefinition kCheckSubcommand = {
    .subcommand = Subcommand::kCheck,
    .name = "check",
    .synopsis = "[PORTS]",
    .summary = "list the stored values that dockward would refuse",
    .needed_operands = {},
    .most_operands = 1,
    .options = {Option::kJson},
    .help = {kCheckHelp},
    .data_file = DataFileUse::kReads,
    .run = RunCheck,
};

} // namespace dockward::ports
