#pragma once

// A small file that a program makes beside the data file (the journal of its writes, an undo
// file): written whole from its start and brought to the medium.

#include "services/platform/platform.h"

#include <cstdint>
#include <span>

namespace dockward {

// Writes bytes from the start of the open file and flushes it: the error number of the failure,
// 0 when done. A write that stores nothing more is a full medium.
int WriteWholeFile(FileSystem& files, int handle, std::span<const std::uint8_t> bytes);

} // namespace dockward
