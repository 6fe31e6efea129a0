#pragma once

// The numeric conversion of typed answers and of the command line.

#include <cstdint>
#include <string_view>

namespace dockward {

// The number that text begins with; raises 6 beyond the double range and 13 for a type
// suffix that the number does not fit.
double NumericValue(std::string_view text);

// The nearest integer, halves to even; raises 6 outside -32768..32767.
std::int16_t RoundToInteger(double value);

// RoundToInteger(NumericValue(text)): the path of every numeric answer.
std::int16_t ConvertToInteger(std::string_view text);

} // namespace dockward
