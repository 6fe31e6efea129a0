#pragma once

#include "services/platform/platform.h"

#include <span>

namespace dockward {

// The whole run: start-up, the edit loop until "Q", and the end through EndRun or the error
// trap. Gives the exit status.
int RunDockward(const Platform& platform, std::span<const char* const> arguments);

} // namespace dockward
