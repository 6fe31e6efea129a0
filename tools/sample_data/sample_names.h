#pragma once

// Made-up names for the sample file: ports, ships and the game's users. All are plain ASCII,
// and none is longer than its field.

#include "sample_data/sample_random.h"

#include <string>

namespace dockward::sample {

// At most 20 characters.
std::string MakePortName(SampleRandom& random);
// At most 20 characters.
std::string MakeShipName(SampleRandom& random);
// At most 40 characters.
std::string MakeUserName(SampleRandom& random);

} // namespace dockward::sample
