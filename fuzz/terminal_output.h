#pragma once

// What the console may send to a terminal: its own colour, cursor and mode sequences, the
// glyphs of code page 437 in UTF-8, the bell and line ends. Anything else (a raw Esc, a
// control byte, a C1 control, broken UTF-8) means that bytes from the data file or from the
// keyboard reached the terminal as they were and could drive it.

#include <cstddef>
#include <optional>
#include <string_view>

namespace dockward::fuzzing {

// Where the first byte lies that is none of the above; nothing when every byte is.
std::optional<std::size_t> FindForeignOutput(std::string_view output);

// Aborts with the offending stretch shown when output holds anything foreign.
void RequireOwnOutputOnly(std::string_view output);

} // namespace dockward::fuzzing
