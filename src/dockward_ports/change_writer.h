#pragma once

#include "dockward_ports/port_book.h"
#include "dockward_ports/run.h"

#include <string_view>

namespace dockward::ports {

struct WriteMode {
  // Print what would change and write nothing.
  bool dry_run = false;
  // Print each change as it is written.
  bool verbose = false;
  // The subcommand, as its messages name it.
  std::string_view subcommand;
  // Where the undo file goes, also on a dry run; empty for none.
  std::string_view undo_file;
};

// Writes the bytes of every field whose changed bytes differ from those stored, port by port
// in file order, and brings them to the medium once at the end. Never a whole record: a field
// that the game changed meanwhile and that no assignment touched is not put back. A change is
// printed as PORT FIELD OLD NEW, tab-separated, with the values as JSON. The undo file is on the
// medium before the first of them is written.
void WriteChanges(PortBook& book, const Outputs& outputs, WriteMode mode);

} // namespace dockward::ports
