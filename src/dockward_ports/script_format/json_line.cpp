#include "dockward_ports/script_format/json_line.h"

#include "datafile/writable_fields.h"
#include "dockward_ports/output/problem_report.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace dockward::ports {

namespace {

using Json = nlohmann::json;

// The keys that show --json writes: the port, the fields, and the name of each user a field
// names.
constexpr std::size_t kMostMembers = 1 + kWritableFields.size() + kUserNameFieldCount;

// The library's message quotes what it last read, which may be most of the line: that much of
// it as a message quotes of any value.
std::string WithQuoteCut(std::string_view message) {
  const std::size_t quote = message.find('\'');
  if (quote == message.npos || !message.ends_with('\'') || quote + 1 == message.size()) {
    return std::string(message);
  }
  const std::string_view read = message.substr(quote + 1, message.size() - quote - 2);
  const std::string cut = CutForMessage(read);
  return std::string(message.substr(0, quote + 1)) + cut + (cut.size() == read.size() ? "'" : "");
}

// Builds the line's members as the parser meets them and stops at the first thing that is no
// member of a flat object. Each method answers whether to go on.
class LineSax {
public:
  explicit LineSax(LineReading& reading) : reading_(reading) {}

  bool null() { return Take(LineValue{LineValue::Type::kNull, 0, {}}); }
  bool boolean(bool value) {
    return Take(LineValue{LineValue::Type::kBoolean, 0, value ? "true" : "false"});
  }
  bool number_integer(Json::number_integer_t value) {
    return Take(LineValue{LineValue::Type::kInteger, value, std::to_string(value)});
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    if (value > static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
      return Take(LineValue{LineValue::Type::kHugeInteger, 0, std::to_string(value)});
    }
    return Take(LineValue{LineValue::Type::kInteger, static_cast<std::int64_t>(value),
                          std::to_string(value)});
  }
  bool number_float(Json::number_float_t, const Json::string_t& text) {
    const std::size_t digits = text.starts_with('-') ? 1 : 0;
    const bool whole = text.find_first_not_of("0123456789", digits) == std::string::npos;
    return Take(
        LineValue{whole ? LineValue::Type::kHugeInteger : LineValue::Type::kFraction, 0, text});
  }
  bool string(Json::string_t& value) {
    return Take(LineValue{LineValue::Type::kString, 0, std::move(value)});
  }
  bool binary(Json::binary_t&) { return Refuse("holds binary data"); }

  bool start_object(std::size_t) {
    if (depth_ == 0) {
      ++depth_;
      return true;
    }
    return Refuse("key \"" + reading_.members.back().first + "\" holds an object");
  }
  bool end_object() {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) {
    if (depth_ == 0) {
      return Refuse("the line is not a JSON object");
    }
    return Refuse("key \"" + reading_.members.back().first + "\" holds an array");
  }
  bool end_array() { return true; }

  bool key(Json::string_t& name) {
    const bool seen = std::any_of(reading_.members.begin(), reading_.members.end(),
                                  [&](const auto& member) { return member.first == name; });
    if (seen) {
      return Refuse("duplicate key \"" + name + "\"");
    }
    // More would be a duplicate or unknown; stopping here keeps the search for duplicates
    // short, whatever the line.
    if (reading_.members.size() == kMostMembers) {
      return Refuse("more keys than the " + std::to_string(kMostMembers) + " of a port record");
    }
    reading_.members.emplace_back(std::move(name), LineValue{});
    return true;
  }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) {
    // The library's message names line 1 of the text it was given: the column is what counts.
    std::string_view message = error.what();
    const std::size_t column = message.find("column ");
    const std::size_t colon = message.find(": ", column == message.npos ? 0 : column);
    message = colon == message.npos ? message : message.substr(colon + 2);
    return Refuse("malformed JSON at column " + std::to_string(position) + ": " +
                  WithQuoteCut(message));
  }

private:
  bool Take(LineValue value) {
    if (depth_ == 0) {
      return Refuse("the line is not a JSON object");
    }
    reading_.members.back().second = std::move(value);
    return true;
  }
  bool Refuse(std::string problem) {
    if (reading_.problem.empty()) {
      reading_.problem = std::move(problem);
    }
    return false;
  }

  LineReading& reading_;
  int depth_ = 0;
};

} // namespace

LineReading ReadJsonLine(std::string_view line) {
  LineReading reading;
  LineSax sax(reading);
  const bool complete = Json::sax_parse(line.begin(), line.end(), &sax);
  if (!complete && reading.problem.empty()) {
    reading.problem = "malformed JSON";
  }
  return reading;
}

} // namespace dockward::ports
