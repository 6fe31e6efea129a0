#pragma once

// One line of apply's input: a JSON object whose members are numbers, strings or null, read
// with nlohmann/json's own parser, with a duplicate key caught where the library would keep
// the last one silently.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dockward::ports {

struct LineValue {
  // kHugeInteger: an integer beyond 64 bits, which the parser can only give as a double.
  enum class Type { kNull, kBoolean, kInteger, kHugeInteger, kFraction, kString };
  Type type = Type::kNull;
  std::int64_t integer = 0;
  // The string's characters, or a number's text as it stands in the line.
  std::string text;
};

struct LineReading {
  // The members in the order of the line.
  std::vector<std::pair<std::string, LineValue>> members;
  // What is wrong with the line; empty when it is an object of members as above.
  std::string problem;
};

LineReading ReadJsonLine(std::string_view line);

} // namespace dockward::ports
