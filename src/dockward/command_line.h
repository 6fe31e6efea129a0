#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dockward {

// The program's arguments joined by single blanks, leading blanks skipped, a to z upper-cased,
// cut at the first carriage return or NUL.
std::string CommandLineText(std::span<const char* const> arguments);
// The port number the command line names; raises 6 for a number beyond 16 bits and 200 for
// anything but a port 1 to 400.
std::int16_t PortFromCommandLine(std::string_view text);

} // namespace dockward
