#pragma once

// The options of the subcommands that write, apply and set, and what they print: written once
// for both helps.

#include <string_view>

namespace dockward::ports {

inline constexpr std::string_view kWritingOptionsHelp = R"(Options:
      --dry-run    print what would change, write nothing
  -v, --verbose    print each change once written, then a summary
      --undo FILE  before writing, write to FILE (which must not exist yet) the
                   JSON Lines that put back every value the run changes
      --help       show this help and exit

A change is printed as PORT FIELD OLD NEW, tab-separated, names in JSON. The undo
file is written also with --dry-run, and empty when nothing changes; apply reads
it back, an empty one as no change. Exit status 73 when anything has its name (a
symlink, a FIFO too), it can't be written or would hold an old value that apply
refuses (an empty name): nothing is written. A run that fails removes the undo
file it made.
)";

} // namespace dockward::ports
