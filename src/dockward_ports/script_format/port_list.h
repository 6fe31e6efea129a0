#pragma once

// The ports a command names: all, a port N, a range N-M, or a comma-separated list of these.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace dockward::ports {

// The ports in port order, each once; raises 64 for anything else or a port outside 1..400.
std::vector<std::int16_t> ParsePortList(std::string_view text);

// A port number written as plain digits, 1 to 400; nothing for anything else.
std::optional<std::int16_t> ReadPortNumber(std::string_view text);

} // namespace dockward::ports
