#pragma once

// The bytes of a complete, plausible cxdata.dat: the 150 user-name records and the 400 port
// records of every class, everything else filled with the kind of bytes a game leaves behind.

#include <cstdint>
#include <vector>

namespace dockward::sample {

// The same seed gives the same bytes, on every machine.
std::vector<std::uint8_t> BuildSampleFile(std::uint64_t seed);

} // namespace dockward::sample
