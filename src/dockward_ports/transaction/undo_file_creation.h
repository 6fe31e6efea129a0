#pragma once

// The undo file on the medium: created where nothing has its name yet, written whole and
// brought to the medium with its directory; and removed again by a run that writes nothing.

#include "services/platform/platform.h"

#include <string>
#include <string_view>

namespace dockward::ports {

// Creates the file name, exclusively, never through a link at its name and never waiting on
// what holds the name (a FIFO), writes text into it and brings it and its directory to the
// medium. Raises 73, with a message that begins with where, when anything has the name or the
// file can't be created or written; a file it created and couldn't write whole is removed
// again.
void CreateUndoFile(FileSystem& files, std::string_view where, const std::string& name,
                    std::string_view text);

// Removes the undo file that the run created and brings its directory to the medium: the error
// number, 0 when done. Only ever called for the file the run created, never one that had the
// name before.
int RemoveUndoFile(FileSystem& files, const std::string& name);

} // namespace dockward::ports
