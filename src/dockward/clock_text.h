#pragma once

#include "services/platform/platform.h"

#include <string>

namespace dockward {

// The local time of day as "hh:mm:ss", rounded to the nearest second.
std::string CurrentTimeText(Clock& clock);
// The local date as "mm-dd-yyyy".
std::string CurrentDateText(Clock& clock);

} // namespace dockward
