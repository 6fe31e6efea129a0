#include "datafile/layout.h"
#include "dockward_ports/assignment.h"
#include "dockward_ports/change_writer.h"
#include "dockward_ports/exit_status.h"
#include "dockward_ports/json_line.h"
#include "dockward_ports/opened_data_file.h"
#include "dockward_ports/port_book.h"
#include "dockward_ports/problem_report.h"
#include "dockward_ports/shown_values.h"
#include "dockward_ports/subcommands.h"
#include "services/error.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace dockward::ports {

namespace {

using Type = LineValue::Type;

// The value as a message quotes it: as it stood in the line.
std::string Quoted(const LineValue& value) {
  if (value.type == Type::kString) {
    return nlohmann::json(value.text).dump();
  }
  return value.type == Type::kNull ? "null" : value.text;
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

// Takes the lines one by one; keeps the ports they change, never the lines.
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

  // The port's accepted values taken again, against its record as the book now holds it: the
  // refusal of the first that no longer passes.
  std::optional<std::string> Recheck(std::int16_t port) {
    for (const Taken& taken : taken_[port]) {
      if (const std::optional<std::string> refusal =
              AssignField(book_, port, *taken.field, taken.given, taken.shown)) {
        return "line " + std::to_string(taken.line) + ", " + *refusal;
      }
    }
    return std::nullopt;
  }

  std::size_t Objects() const { return objects_; }
  std::size_t RefusedLines() const { return refused_lines_; }

private:
  struct Taken {
    std::size_t line;
    const WritableField* field;
    GivenValue given;
    std::string shown;
  };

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

  // The members in the order of the line; the robber's name last, since it follows the robber.
  void TakeMembers(std::int16_t port, const LineReading& reading) {
    const auto robber_name =
        std::find_if(reading.members.begin(), reading.members.end(),
                     [](const auto& member) { return member.first == kRobberNameKey; });
    const nlohmann::json robber_name_before =
        robber_name == reading.members.end() ? nlohmann::json() : ShownRobberName(port);
    for (const auto& [key, value] : reading.members) {
      if (key != kPortKey && key != kRobberNameKey) {
        TakeMember(port, key, value);
      }
    }
    if (robber_name != reading.members.end()) {
      TakeRobberName(port, robber_name_before, robber_name->second);
    }
  }

  std::string Where(std::int16_t port) const {
    return "line " + std::to_string(line_) + ", port " + std::to_string(port);
  }

  nlohmann::json ShownRobberName(std::int16_t port) {
    return ports::ShownRobberName(book_.RobberName(book_.Port(port).record.robber));
  }

  void TakeMember(std::int16_t port, const std::string& key, const LineValue& value) {
    const PortState& state = book_.Port(port);
    const WritableField* field = FieldNamed(key);
    if (field == nullptr) {
      Report(Where(port) + ": unknown key " + nlohmann::json(key).dump());
      return;
    }
    const bool text_field = field->answer == AnswerKind::kText;
    if (text_field ? value.type != Type::kString : !IsInteger(value)) {
      Report(Where(port) + ": " + key + " " + Quoted(value) +
             (text_field ? " must be a string" : " must be an integer"));
      return;
    }
    const nlohmann::json shown = ShownValue(*field, state.changed, state.record);
    const bool unchanged = text_field ? shown == value.text : shown == value.integer;
    if (unchanged && (text_field || value.type == Type::kInteger)) {
      return;
    }
    const GivenValue given = text_field ? ValueFromText(*field, value.text)
                                        : ValueFromNumber(*field, SixteenBits(value), value.text);
    if (const std::optional<std::string> refusal =
            AssignField(book_, port, *field, given, Quoted(value))) {
      Report("line " + std::to_string(line_) + ", " + *refusal);
    } else {
      Keep(port, {line_, field, given, Quoted(value)});
    }
  }

  // Only a field's last value is kept, so that the memory stays within the ports' fields
  // however long the input: taken again in the order of their last lines, they leave the
  // record as all the lines did.
  void Keep(std::int16_t port, Taken taken) {
    std::vector<Taken>& kept = taken_[port];
    std::erase_if(kept, [&](const Taken& earlier) { return earlier.field == taken.field; });
    kept.push_back(std::move(taken));
  }

  // The robber's name is not written: it may stand as the file has it before the line, or as
  // the robber of the line names him.
  void TakeRobberName(std::int16_t port, const nlohmann::json& before, const LineValue& value) {
    if (value.type != Type::kString && value.type != Type::kNull) {
      Report(Where(port) + ": last_robber_name " + Quoted(value) + " must be a string or null");
      return;
    }
    const nlohmann::json given =
        value.type == Type::kNull ? nlohmann::json(nullptr) : nlohmann::json(value.text);
    if (given != before && given != ShownRobberName(port)) {
      Report(Where(port) + ": last_robber_name " + Quoted(value) +
             " can't be changed: it is the name of the user last_robber names");
    }
  }

  void Report(const std::string& problem) {
    ReportProblem(outputs_.err, problem);
    ++problems_;
  }

  PortBook& book_;
  const Outputs& outputs_;
  std::size_t line_ = 0;
  std::size_t problems_ = 0;
  std::size_t objects_ = 0;
  std::size_t refused_lines_ = 0;
  std::map<std::int16_t, std::vector<Taken>> taken_;
};

// Hands each line to the applier with its number, read in large pieces; a last line without a
// line end counts too. Gives whether the input could be read to its end.
bool TakeLines(std::FILE* input, Applier& applier) {
  std::array<char, 65536> piece;
  std::string line;
  std::size_t number = 1;
  while (const std::size_t read = std::fread(piece.data(), 1, piece.size(), input)) {
    std::string_view rest(piece.data(), read);
    for (std::size_t end = rest.find('\n'); end != rest.npos; end = rest.find('\n')) {
      line += rest.substr(0, end);
      applier.TakeLine(number++, line);
      line.clear();
      rest.remove_prefix(end + 1);
    }
    line += rest;
  }
  if (!line.empty()) {
    applier.TakeLine(number, line);
  }
  return std::ferror(input) == 0;
}

} // namespace

int RunApply(FileSystem& files, const CommandLine& line, const Outputs& outputs) {
  const std::string source = line.operands.empty() ? "-" : line.operands[0];
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_input(
      source == "-" ? nullptr : std::fopen(source.c_str(), "rb"), std::fclose);
  if (source != "-" && !file_input) {
    RaiseError(kInputMissing, "apply: " + source + ": " + std::string(std::strerror(errno)));
  }
  OpenedDataFile opened(files, outputs.err);
  PortBook book(opened.File());
  Applier applier(book, outputs);
  if (!TakeLines(file_input ? file_input.get() : stdin, applier)) {
    RaiseError(kInputMissing, "apply: " + source + ": read error, nothing written");
  }
  if (applier.Objects() == 0) {
    RaiseError(kDataRefused, "apply: " + source + " holds no JSON line, nothing written");
  }
  if (applier.RefusedLines() != 0) {
    RaiseError(kDataRefused, "apply: " + std::to_string(applier.RefusedLines()) +
                                 (applier.RefusedLines() == 1 ? " line" : " lines") +
                                 " refused, nothing written");
  }
  const std::string tally =
      "apply: " + std::to_string(applier.Objects()) + (applier.Objects() == 1 ? " line" : " lines");
  WriteChanges(book, outputs, {line.dry_run, line.verbose, tally},
               [&](std::int16_t port) { return applier.Recheck(port); });
  return kSuccess;
}

} // namespace dockward::ports
