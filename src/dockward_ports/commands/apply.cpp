#include "dockward_ports/commands/apply_input.h"
#include "dockward_ports/commands/apply_line.h"
#include "dockward_ports/commands/change_writer.h"
#include "dockward_ports/commands/subcommand_definition.h"
#include "dockward_ports/commands/writing_options_help.h"
#include "dockward_ports/output/counted.h"
#include "dockward_ports/output/exit_status.h"
#include "dockward_ports/output/problem_report.h"
#include "dockward_ports/script_format/port_book.h"
#include "dockward_ports/script_format/shown_values.h"
#include "dockward_ports/script_format/wanted_state.h"
#include "services/error.h"

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace dockward::ports {

namespace {

// Takes the lines one by one and keeps what they ask of each port, never the lines: the later
// value of a field over the earlier one.
class Applier {
public:
  Applier(PortBook& book, const Outputs& outputs) : book_(book), outputs_(outputs) {}

  void TakeLine(std::size_t number, std::string_view line) {
    if (line.find_first_not_of(" \t\r\n") == std::string_view::npos) {
      return;
    }
    ++objects_;
    ApplyLine read = ReadApplyLine(book_, number, line, outputs_.err);
    if (read.problems != 0) {
      ++refused_lines_;
    } else if (read.port) {
      Take(*read.port, read);
    }
  }

  // Checks every port as the lines leave it; gives the number of lines refused.
  std::size_t CheckPorts() {
    std::set<std::size_t> lines;
    for (const FieldRefusal& refusal : CheckWantedPorts(book_, wanted_)) {
      ReportProblem(outputs_.err, "line " + std::to_string(refusal.line) + ", " + refusal.text);
      lines.insert(refusal.line);
    }
    NoteRobberNames();
    return refused_lines_ + lines.size();
  }

  // The port's wanted state checked again, against its record as the book now holds it.
  std::optional<std::string> Recheck(std::int16_t port) {
    static const WantedPort kNothingWanted;
    const auto wanted = wanted_.find(port);
    if (std::optional<FieldRefusal> refusal = RecheckWantedPort(
            book_, port, wanted == wanted_.end() ? kNothingWanted : wanted->second)) {
      return "line " + std::to_string(refusal->line) + ", " + refusal->text;
    }
    return std::nullopt;
  }

  std::size_t Objects() const { return objects_; }

private:
  void Take(std::int16_t port, ApplyLine& read) {
    WantedPort& fields = wanted_[port];
    for (TakenMember& member : read.members) {
      if (member.wanted) {
        fields.Want(*member.field, std::move(*member.wanted));
      } else {
        fields.Forget(*member.field);
      }
    }
    if (read.robber_name) {
      robber_names_[port] = std::move(*read.robber_name);
    }
  }

  // The robber's name is shown, not written: where the last one given is not the name of the
  // robber the port will have, the note says what to give instead.
  void NoteRobberNames() {
    for (const auto& [port, given] : robber_names_) {
      const PortState& state = book_.Port(port);
      const nlohmann::json name = given.name ? nlohmann::json(*given.name) : nlohmann::json();
      if (given.matches_none || name != ShownRobberName(book_.RobberName(state.record.robber))) {
        ReportNote(outputs_.err, "line " + std::to_string(given.line) + ", port " +
                                     std::to_string(port) + ": " + std::string(kRobberNameKey) +
                                     " is shown, not written: set last_robber");
      }
    }
  }

  PortBook& book_;
  const Outputs& outputs_;
  // What the lines ask of each port they name, kept until the writes.
  WantedPorts wanted_;
  // The robber's name last given for a port, never written.
  std::map<std::int16_t, GivenRobberName> robber_names_;
  std::size_t objects_ = 0;
  std::size_t refused_lines_ = 0;
};

std::string LineCount(std::size_t lines) {
  return "apply: " + Counted(lines, "line", "lines");
}

// An input without a line asks for no change: the empty undo file of a quiet run, or the diff
// of two files that don't differ, succeeds as the run that changes nothing.
int RunApply(FileSystem&, DataFileAccess& data_file, const CommandLine& line,
             const Outputs& outputs) {
  const std::string source = line.operands.empty() ? "-" : line.operands[0];
  ApplyInput input(*outputs.streams, source);
  PortBook book(data_file.Open().File());
  Applier applier(book, outputs);
  input.ReadLines(
      [&](std::size_t number, std::string_view text) { applier.TakeLine(number, text); });
  const std::size_t refused = applier.CheckPorts();
  if (refused != 0) {
    RaiseError(kDataRefused, LineCount(refused) + " refused, nothing written");
  }
  const bool no_line = applier.Objects() == 0;
  const std::string tally = LineCount(applier.Objects());
  WriteChanges(book, outputs,
               {line.dry_run, line.verbose && !no_line, tally, "apply", line.undo_file},
               [&](std::int16_t port) { return applier.Recheck(port); });
  if (no_line && line.verbose) {
    ReportSummary(outputs.err, tally + ", nothing to write");
  }
  return kSuccess;
}

constexpr std::string_view kApplyHelp =
    R"(Usage: dockward-ports apply [FILE] [--dry-run] [-v] [--undo FILE]
Change fields as JSON Lines, as show --json writes them, from FILE or from
standard input when FILE is - or missing. Each object has port and any of the
other keys; the lines of a port are its wanted state, the later value of a key
over the earlier, checked as a whole with the rules of set. A value equal to
the one shown changes nothing; last_robber_name is shown, never written. When
any value is refused, each is reported and nothing is written. A line may be
at most 64 KiB long; an input without a line changes nothing.

)";

} // namespace

constexpr SubcommandDefinition kApplySubcommand = {
    .subcommand = Subcommand::kApply,
    .name = "apply",
    .synopsis = "[FILE]",
    .summary = "change fields as JSON Lines, from FILE or stdin",
    .needed_operands = {},
    .most_operands = 1,
    .options = {Option::kDryRun, Option::kVerbose, Option::kUndo},
    .help = {kApplyHelp, kWritingOptionsHelp},
    .data_file = DataFileUse::kWrites,
    .run = RunApply,
};

} // namespace dockward::ports
