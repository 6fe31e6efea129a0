#pragma once

#include "dockward_ports/script_output.h"
#include "services/platform/platform.h"

#include <span>

namespace dockward::ports {

// Where dockward-ports writes: its results, and its messages; and the streams that apply reads
// its input from.
struct Outputs {
  ScriptOutput* out = nullptr;
  ScriptOutput* err = nullptr;
  ScriptStreams* streams = nullptr;
};

// The whole run of dockward-ports on the data file of the current directory; gives the exit
// status.
int RunPorts(FileSystem& files, ScriptStreams& streams, std::span<const char* const> arguments);

} // namespace dockward::ports
