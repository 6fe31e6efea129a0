#pragma once

#include "services/platform/platform.h"

#include <span>

namespace dockward::ports {

// The whole run of dockward-ports on the data file of the current directory; gives the exit
// status.
int RunPorts(FileSystem& files, ScriptStreams& streams, std::span<const char* const> arguments);

} // namespace dockward::ports
