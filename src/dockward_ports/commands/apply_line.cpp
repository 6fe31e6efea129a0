/*
 * Turns one JSON line into an ApplyLine: the port it names and, for each other key, the value
 * wanted there or the mark that nothing changes. The port is settled first, because each field is
 * then compared with that port's record in the book. Problems are reported and counted instead of
 * raised, so one pass shows those of all members, and a line with any problem hands on no values.
 */
#include "dockward_ports/commands/apply_line.h"

#include "datafile/layout.h"
#include "dockward_ports/output/problem_report.h"
#include "dockward_ports/script_format/assignment.h"
#include "dockward_ports/script_format/json_line.h"
#include "dockward_ports/script_format/shown_values.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace dockward::ports {

namespace {

using Type = LineValue::Type;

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

// Gives nothing for a value that doesn't fit, such as 40000, instead of cutting it to another
// number; the callers then word the refusal from the text.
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

// Reads the members of one line, counting the problems it reports.
class LineReader {
public:
  // A reader serves a single line: Read moves its result out, and ReadApplyLine makes a new one
  // each time.
  LineReader(PortBook& book, std::size_t number, ScriptOutput* err)
      : book_(book), number_(number), err_(err) {}

  ApplyLine Read(std::string_view line) {
    const LineReading reading = ReadJsonLine(line);
    if (!reading.problem.empty()) {
      Report("line " + std::to_string(number_) + ": " + reading.problem);
    } else if (const std::optional<std::int16_t> port = PortOf(reading)) {
      ReadMembers(*port, reading);
    }
    // One bad member voids the whole line, so the good ones beside it are dropped too. The port
    // may stay set, which is why a caller must look at problems first.
    if (read_.problems != 0) {
      read_.members.clear();
      read_.robber_name.reset();
    }
    return std::move(read_);
  }

private:
  // Searches all members, as port may stand after the fields that need it. The type is tested
  // before the range, so "x" is told it must be an integer and 40000 that it is not from 1 to 400.
  std::optional<std::int16_t> PortOf(const LineReading& reading) {
    const auto member = std::find_if(reading.members.begin(), reading.members.end(),
                                     [](const auto& entry) { return entry.first == kPortKey; });
    if (member == reading.members.end()) {
      Report("line " + std::to_string(number_) + ": no key \"port\"");
      return std::nullopt;
    }
    const std::optional<std::int16_t> port = SixteenBits(member->second);
    if (!IsInteger(member->second)) {
      Report("line " + std::to_string(number_) + ": port " + Quoted(member->second) +
             " must be an integer");
    } else if (!port || *port < kFirstPort || *port > kLastPort) {
      Report("line " + std::to_string(number_) + ": port " + Quoted(member->second) +
             " is not from 1 to 400");
    } else {
      return port;
    }
    return std::nullopt;
  }

  void ReadMembers(std::int16_t port, const LineReading& reading) {
    read_.port = port;
    // The robber's name goes to a place of its own, apart from the members that can become
    // changes.
    for (const auto& [key, value] : reading.members) {
      if (key == kRobberNameKey) {
        read_.robber_name = ReadRobberName(port, value);
      } else if (key != kPortKey) {
        if (std::optional<TakenMember> member = ReadMember(port, key, value)) {
          read_.members.push_back(std::move(*member));
        }
      }
    }
  }

  std::string Where(std::int16_t port) const {
    return "line " + std::to_string(number_) + ", port " + std::to_string(port);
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
    // Text fields take only strings and the others only integers, so "5" in quotes is refused for
    // a number.
    if (text_field ? value.type != Type::kString : !IsInteger(value)) {
      Report(Where(port) + ": " + key + " " + Quoted(value) +
             (text_field ? " must be a string" : " must be an integer"));
      return std::nullopt;
    }
    // As show gives it: no change, whatever a rule would say of it.
    const nlohmann::json shown = ShownValue(*field, state.stored, state.record);
    const bool unchanged = text_field ? shown == value.text : shown == value.integer;
    // A huge integer never counts as unchanged, whatever value.integer holds for it; it goes on to
    // ValueFromNumber without a 16-bit value.
    if (unchanged && (text_field || value.type == Type::kInteger)) {
      // The member is kept without a value, not left out, so that the applier forgets what an
      // earlier line wanted. If the record shows 3, a line asking for 5 and a later one giving 3
      // leave the field alone.
      return TakenMember{field, std::nullopt};
    }
    GivenValue given = text_field ? ValueFromText(*field, value.text)
                                  : ValueFromNumber(*field, SixteenBits(value), value.text);
    if (!given.problem.empty()) {
      Report(Where(port) + ": " + key + " " + Quoted(value) + " " + given.problem);
      return std::nullopt;
    }
    // Carries the quoted value and the line number along, for refusals found only after all lines
    // are read.
    return TakenMember{field, WantedField{std::move(given), Quoted(value), number_}};
  }

  // A null and a name too long both come back without a text. The third member tells them apart:
  // null can still equal a robber shown as null, while the long name matches none.
  std::optional<GivenRobberName> ReadRobberName(std::int16_t port, const LineValue& value) {
    if (value.type != Type::kString && value.type != Type::kNull) {
      Report(Where(port) + ": last_robber_name " + Quoted(value) + " must be a string or null");
      return std::nullopt;
    }
    if (value.type == Type::kNull) {
      return GivenRobberName{number_, std::nullopt};
    }
    if (value.text.size() > kLongestRobberNameUtf8) {
      return GivenRobberName{number_, std::nullopt, true};
    }
    return GivenRobberName{number_, value.text};
  }

  void Report(const std::string& problem) {
    ReportProblem(err_, problem);
    ++read_.problems;
  }

  PortBook& book_;
  std::size_t number_;
  ScriptOutput* err_;
  ApplyLine read_;
};

} // namespace

ApplyLine ReadApplyLine(PortBook& book, std::size_t number, std::string_view line,
                        ScriptOutput* err) {
  return LineReader(book, number, err).Read(line);
}

} // namespace dockward::ports
