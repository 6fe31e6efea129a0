#include "datafile/layout.h"
#include "dockward_ports/assignment.h"
#include "dockward_ports/change_writer.h"
#include "dockward_ports/exit_status.h"
#include "dockward_ports/json_line.h"
#include "dockward_ports/opened_data_file.h"
#include "dockward_ports/port_book.h"
#include "dockward_ports/problem_report.h"
#include "dockward_ports/shown_values.h"
#include "dockward_ports/subcommand_registry.h"
#include "dockward_ports/wanted_state.h"
#include "dockward_ports/writing_options_help.h"
#include "services/error.h"

#include <algorithm>
#include <array>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <span>
#include <string>

namespace dockward::ports {

namespace {

using Type = LineValue::Type;

// The longest line taken: a line of show --json is some 400 bytes, and a longer one is refused
// as soon as it is this long, so that no input can make the run hold more than this of it.
constexpr std::size_t kLongestLine = 65536;

// The robber's name as the record screen would show it after its robber: more characters than
// a user's name glyphs can take never match one.
constexpr std::size_t kLongestRobberNameUtf8 = 3 * kUserNameWidth;

// The value as a message quotes it: as it stood in the line.
std::string Quoted(const LineValue& value) {
  if (value.type == Type::kString) {
    return QuotedText(value.text);
  }
  return value.type == Type::kNull ? "null" : CutForMessage(value.text);
}

std::optional<std::int16_t> SixteenBits(const LineValue& value) {
  if (value.type != Type::kInteger || value.integer < std::numeric_limits<std::int16_t>::min() ||
      value.integer > std::numeric_limits<std::int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(value.integer);
}

bool IsInteger(const LineValue& value) {
  return value.type == Type::kInteger || value.type == Type::kHugeInteger;
}

// The robber's name a line gives, which is shown, never written: null, or a name.
// clang-tidy takes the implicit move of nlohmann::json, which is noexcept, for one that throws.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct GivenRobberName {
  std::size_t line = 0;
  std::optional<std::string> name;
  // A name too long to be any user's is kept only as one that matches none.
  bool matches_none = false;
};

// A member of a line as it will be taken once the whole line is found sound.
struct TakenMember {
  const WritableField* field;
  // Nothing for a value equal to the one shown, which asks for no change.
  std::optional<WantedField> wanted;
};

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
    line_ = number;
    problems_ = 0;
    const LineReading reading = ReadJsonLine(line);
    if (!reading.problem.empty()) {
      Report("line " + std::to_string(number) + ": " + reading.problem);
    } else if (const std::optional<std::int16_t> port = PortOf(reading)) {
      TakeMembers(*port, reading);
    }
    refused_lines_ += problems_ != 0 ? 1 : 0;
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
  std::optional<std::int16_t> PortOf(const LineReading& reading) {
    const auto member = std::find_if(reading.members.begin(), reading.members.end(),
                                     [](const auto& entry) { return entry.first == kPortKey; });
    if (member == reading.members.end()) {
      Report("line " + std::to_string(line_) + ": no key \"port\"");
      return std::nullopt;
    }
    const std::optional<std::int16_t> port = SixteenBits(member->second);
    if (!IsInteger(member->second)) {
      Report("line " + std::to_string(line_) + ": port " + Quoted(member->second) +
             " must be an integer");
    } else if (!port || *port < kFirstPort || *port > kLastPort) {
      Report("line " + std::to_string(line_) + ": port " + Quoted(member->second) +
             " is not from 1 to 400");
    } else {
      return port;
    }
    return std::nullopt;
  }

  // Only a line without any problem is taken, so that a refused line is refused once, for
  // what is wrong with it.
  void TakeMembers(std::int16_t port, const LineReading& reading) {
    std::vector<TakenMember> taken;
    std::optional<GivenRobberName> robber_name;
    for (const auto& [key, value] : reading.members) {
      if (key == kRobberNameKey) {
        robber_name = ReadRobberName(port, value);
      } else if (key != kPortKey) {
        if (std::optional<TakenMember> member = ReadMember(port, key, value)) {
          taken.push_back(std::move(*member));
        }
      }
    }
    if (problems_ != 0) {
      return;
    }
    WantedPort& fields = wanted_[port];
    for (TakenMember& member : taken) {
      if (member.wanted) {
        fields.Want(*member.field, std::move(*member.wanted));
      } else {
        fields.Forget(*member.field);
      }
    }
    if (robber_name) {
      robber_names_[port] = std::move(*robber_name);
    }
  }

  std::string Where(std::int16_t port) const {
    return "line " + std::to_string(line_) + ", port " + std::to_string(port);
  }

  std::optional<TakenMember> ReadMember(std::int16_t port, const std::string& key,
                                        const LineValue& value) {
    const PortState& state = book_.Port(port);
    const WritableField* field = FieldNamed(key);
    if (field == nullptr) {
      Report(Where(port) + ": unknown key " + QuotedText(key));
      return std::nullopt;
    }
    const bool text_field = field->answer == AnswerKind::kText;
    if (text_field ? value.type != Type::kString : !IsInteger(value)) {
      Report(Where(port) + ": " + key + " " + Quoted(value) +
             (text_field ? " must be a string" : " must be an integer"));
      return std::nullopt;
    }
    // As show gives it: no change, whatever a rule would say of it.
    const nlohmann::json shown = ShownValue(*field, state.stored, state.record);
    const bool unchanged = text_field ? shown == value.text : shown == value.integer;
    if (unchanged && (text_field || value.type == Type::kInteger)) {
      return TakenMember{field, std::nullopt};
    }
    GivenValue given = text_field ? ValueFromText(*field, value.text)
                                  : ValueFromNumber(*field, SixteenBits(value), value.text);
    if (!given.problem.empty()) {
      Report(Where(port) + ": " + key + " " + Quoted(value) + " " + given.problem);
      return std::nullopt;
    }
    return TakenMember{field, WantedField{std::move(given), Quoted(value), line_}};
  }

  std::optional<GivenRobberName> ReadRobberName(std::int16_t port, const LineValue& value) {
    if (value.type != Type::kString && value.type != Type::kNull) {
      Report(Where(port) + ": last_robber_name " + Quoted(value) + " must be a string or null");
      return std::nullopt;
    }
    if (value.type == Type::kNull) {
      return GivenRobberName{line_, std::nullopt};
    }
    if (value.text.size() > kLongestRobberNameUtf8) {
      return GivenRobberName{line_, std::nullopt, true};
    }
    return GivenRobberName{line_, value.text};
  }

  // The robber's name is shown, not written: where the last one given is not the name of the
  // robber the port will have, the note says what to give instead.
  void NoteRobberNames() {
    for (const auto& [port, given] : robber_names_) {
      const PortState& state = book_.Port(port);
      const nlohmann::json name = given.name ? nlohmann::json(*given.name) : nlohmann::json();
      if (given.matches_none || name != ShownRobberName(book_.RobberName(state.record.robber))) {
        ReportProblem(outputs_.err, "line " + std::to_string(given.line) + ", port " +
                                        std::to_string(port) + ": " + std::string(kRobberNameKey) +
                                        " is shown, not written: set last_robber");
      }
    }
  }

  void Report(const std::string& problem) {
    ReportProblem(outputs_.err, problem);
    ++problems_;
  }

  PortBook& book_;
  const Outputs& outputs_;
  // What the lines ask of each port they name, kept until the writes.
  WantedPorts wanted_;
  // The robber's name last given for a port, never written.
  std::map<std::int16_t, GivenRobberName> robber_names_;
  std::size_t line_ = 0;
  std::size_t problems_ = 0;
  std::size_t objects_ = 0;
  std::size_t refused_lines_ = 0;
};

[[noreturn]] void RaiseLongLine(std::size_t number) {
  RaiseError(kDataRefused, "apply: line " + std::to_string(number) + " is longer than " +
                               std::to_string(kLongestLine) + " bytes, nothing written");
}

// apply's input: standard input, or the file named, closed when the run is done with it.
class Input {
public:
  Input(ScriptStreams& streams, const std::string& source) : streams_(streams), source_(source) {
    if (source == "-") {
      return;
    }
    const SysResult opened = streams.OpenInput(source);
    if (opened.Failed()) {
      RaiseError(kInputMissing, "apply: " + source + ": " + streams.Explain(opened.error));
    }
    handle_ = static_cast<int>(opened.value);
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input() { streams_.CloseInput(handle_); }

  // The next piece of the input, empty at its end.
  std::string_view Read(std::span<char> into) {
    const SysResult read =
        streams_.ReadInput(handle_, {reinterpret_cast<std::uint8_t*>(into.data()), into.size()});
    if (read.Failed()) {
      RaiseError(kInputMissing,
                 "apply: " + source_ + ": " + streams_.Explain(read.error) + ", nothing written");
    }
    return {into.data(), static_cast<std::size_t>(read.value)};
  }

private:
  ScriptStreams& streams_;
  std::string source_;
  int handle_ = ScriptStreams::kStandardInput;
};

// Hands each line to the applier with its number, read in large pieces; a last line without a
// line end counts too.
void TakeLines(Input& input, Applier& applier) {
  std::array<char, kLongestLine> piece;
  std::string line;
  line.reserve(kLongestLine);
  std::size_t number = 1;
  for (std::string_view rest = input.Read(piece); !rest.empty(); rest = input.Read(piece)) {
    for (std::size_t end = rest.find('\n'); end != rest.npos; end = rest.find('\n')) {
      if (line.size() + end > kLongestLine) {
        RaiseLongLine(number);
      }
      line += rest.substr(0, end);
      applier.TakeLine(number++, line);
      line.clear();
      rest.remove_prefix(end + 1);
    }
    if (line.size() + rest.size() > kLongestLine) {
      RaiseLongLine(number);
    }
    line += rest;
  }
  if (!line.empty()) {
    applier.TakeLine(number, line);
  }
}

int RunApply(FileSystem& files, const CommandLine& line, const Outputs& outputs) {
  const std::string source = line.operands.empty() ? "-" : line.operands[0];
  Input input(*outputs.streams, source);
  OpenedDataFile opened(files, outputs.err);
  PortBook book(opened.File());
  Applier applier(book, outputs);
  TakeLines(input, applier);
  if (applier.Objects() == 0) {
    RaiseError(kDataRefused, "apply: " + source + " holds no JSON line, nothing written");
  }
  const std::size_t refused = applier.CheckPorts();
  if (refused != 0) {
    RaiseError(kDataRefused, "apply: " + std::to_string(refused) +
                                 (refused == 1 ? " line" : " lines") + " refused, nothing written");
  }
  const std::string tally =
      "apply: " + std::to_string(applier.Objects()) + (applier.Objects() == 1 ? " line" : " lines");
  WriteChanges(book, outputs, {line.dry_run, line.verbose, tally, "apply", line.undo_file},
               [&](std::int16_t port) { return applier.Recheck(port); });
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
at most 64 KiB long.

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
    .run = RunApply,
};

} // namespace dockward::ports
