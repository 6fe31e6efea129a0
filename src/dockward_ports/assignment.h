#pragma once

// One value that a script gives a field, checked by the field's rule against the port as it
// stands and, when accepted, taken into the port's changed bytes: as if typed at dockward's
// prompt in a pass of its own. set and apply both assign this way.

#include "datafile/field_rules.h"
#include "dockward_ports/port_book.h"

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

// The refusal of the value, "port 17: fuel_ore_on_hand 5000 is more than ...: It must ...",
// or nothing once it is taken. shown is the value as the message quotes it.
std::optional<std::string> AssignField(PortBook& book, std::int16_t port,
                                       const WritableField& field, const GivenValue& value,
                                       std::string_view shown);

} // namespace dockward::ports
