#pragma once

#include "services/platform/platform.h"

#include <cstdio>
#include <span>

namespace dockward::ports {

// Where dockward-ports writes: its results, and its messages.
struct Outputs {
  std::FILE* out = nullptr;
  std::FILE* err = nullptr;
};

// The whole run of dockward-ports on the data file of the current directory; gives the exit
// status.
int RunPorts(FileSystem& files, std::span<const char* const> arguments, const Outputs& outputs);

} // namespace dockward::ports
