#pragma once

// The command line of a tool: its usage text for --help, and its arguments checked before it
// does anything, so that a mistyped option is never taken for a file name.

#include <cstdio>
#include <optional>
#include <string_view>

namespace dockward::tool {

struct ToolUsage {
  std::string_view name;
  // The whole text, from "usage: " on, ending with a line end.
  std::string_view text;
  int least_arguments;
  int most_arguments;
};

void PrintUsage(const ToolUsage& usage, std::FILE* stream);

// The exit status when the command line ends the tool before its work: 0 after --help has
// shown the usage, 2 when the number of arguments is wrong or one begins with '-' (a file of
// such a name is written ./-name); nothing when the tool may go on.
std::optional<int> CheckCommandLine(const ToolUsage& usage, int argc, char** argv);

} // namespace dockward::tool
