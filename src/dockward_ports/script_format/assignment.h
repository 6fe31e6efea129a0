#pragma once

// One value that a script gives a field, read as the field's rule takes it. set and apply both
// read their values this way.

#include "datafile/field_rules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dockward::ports {

// A value read for its field as the rule takes it, or the problem that refuses it. A script's
// reading is stricter than typing: a number is a plain integer within 16 bits, a name 1 to 20
// characters that can be typed, and nobody is the robber 0 or nothing at all.
struct GivenValue {
  std::string text;
  std::optional<std::int16_t> number;
  std::string problem;
};

// From the text of FIELD=VALUE, or a name from a JSON string.
GivenValue ValueFromText(const WritableField& field, std::string_view text);
// From a number that a JSON line gives; a number beyond 16 bits is given as nothing.
GivenValue ValueFromNumber(const WritableField& field, std::optional<std::int16_t> number,
                           std::string_view text);

} // namespace dockward::ports
