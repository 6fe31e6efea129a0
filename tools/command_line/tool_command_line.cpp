/*
 * Checks a tool's command line in a fixed order: a request for help wins, then an option is
 * refused, then the arguments are counted.
 */
#include "command_line/tool_command_line.h"

#include <span>
#include <string_view>

namespace dockward::tool {

namespace {

constexpr int kMisuse = 2;

int RefuseOption(const ToolUsage& usage, std::string_view argument) {
  // A string view need not end in a zero byte, so each one is printed by its length.
  std::fprintf(stderr, "%.*s: no option %.*s (a file of that name is ./%.*s)\n",
               static_cast<int>(usage.name.size()), usage.name.data(),
               static_cast<int>(argument.size()), argument.data(),
               static_cast<int>(argument.size()), argument.data());
  PrintUsage(usage, stderr);
  return kMisuse;
}

} // namespace

void PrintUsage(const ToolUsage& usage, std::FILE* stream) {
  std::fwrite(usage.text.data(), 1, usage.text.size(), stream);
}

std::optional<int> CheckCommandLine(const ToolUsage& usage, int argc, char** argv) {
  const std::span<char*> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
  // A pass of its own, so that "-x --help" shows the help and returns 0 instead of refusing -x.
  for (const std::string_view argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      PrintUsage(usage, stdout);
      return 0;
    }
  }
  for (const std::string_view argument : arguments) {
    // A lone "-" is refused too.
    if (argument.starts_with('-')) {
      return RefuseOption(usage, argument);
    }
  }
  const int count = argc - 1;
  if (count < usage.least_arguments || count > usage.most_arguments) {
    PrintUsage(usage, stderr);
    return kMisuse;
  }
  return std::nullopt;
}

} // namespace dockward::tool
