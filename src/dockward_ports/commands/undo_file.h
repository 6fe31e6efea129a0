#pragma once

// The way back from a run that changes the data file: before the first byte of it is written,
// the lines of apply's input that put back every value the run is about to change, one line a
// port, in a file of their own on the medium.

#include "dockward_ports/script_format/port_book.h"
#include "services/platform/platform.h"

#include <string>
#include <string_view>

namespace dockward::ports {

// Writes the undo file of the changes that book holds, as the subcommand is about to write
// them, and brings it to the medium; empty when there is nothing to change. The file must not
// exist yet (CreateUndoFile): raises 73 when anything has its name or it can't be created or
// written, and also, before creating it, when an old value is one that apply would refuse (an
// empty name, a damaged number), so that an undo file always puts its run back. The
// subcommand then writes nothing.
void WriteUndoFile(FileSystem& files, std::string_view subcommand, const std::string& name,
                   const PortBook& book);

} // namespace dockward::ports
