#pragma once

#include "dockward_ports/commands/subcommand_definition.h"
#include "dockward_ports/script_format/port_book.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dockward::ports {

struct WriteMode {
  // Print what would change and write nothing.
  bool dry_run = false;
  // Print each change once it is written, and then the summary.
  bool verbose = false;
  // What the summary says first, such as "apply: 400 lines".
  std::string_view tally;
  // The subcommand, as the undo file's messages name it.
  std::string_view subcommand;
  // Where the undo file goes, also on a dry run; empty for none.
  std::string_view undo_file;
};

// Checks a port's changes again against its record, which the book has just read again: the
// refusal, or nothing when they all pass; the port's changed bytes are then what to write.
using PortRecheck = std::function<std::optional<std::string>(std::int16_t port)>;

// Writes the bytes of every field whose changed bytes differ from those stored, all or none,
// through the write sequence of journaled_write.h. Under the lock, every port is read again and
// its changes checked again with recheck, since another program may have changed it since it
// was first read: one that no longer passes writes nothing at all; and so again where another
// program writes while the journal is brought to the disk. Never a whole record: a field that
// the game changed and no assignment touches is not put back. A change is printed as PORT
// FIELD OLD NEW, tab-separated, with the values as JSON, and verbose ends with the summary on
// standard error. The undo file is made from the records as they are read under the lock, and
// is on the medium before the first field is written.
void WriteChanges(PortBook& book, const Outputs& outputs, const WriteMode& mode,
                  const PortRecheck& recheck);

} // namespace dockward::ports
