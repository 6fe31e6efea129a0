#pragma once

// The subcommands of dockward-ports. Each checks its operands, then opens the data file and
// does its work, and gives the exit status; a failure is a numbered error.

#include "dockward_ports/command_line.h"
#include "dockward_ports/run.h"
#include "services/platform/platform.h"

namespace dockward::ports {

int RunShow(FileSystem& files, const CommandLine& line, const Outputs& outputs);
int RunCheck(FileSystem& files, const CommandLine& line, const Outputs& outputs);
int RunSet(FileSystem& files, const CommandLine& line, const Outputs& outputs);
int RunApply(FileSystem& files, const CommandLine& line, const Outputs& outputs);

} // namespace dockward::ports
