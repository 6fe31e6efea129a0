#pragma once

// What a Windows error code that a file operation gave means to the program. The codes are
// written out as numbers, so that the table is pure data, built and tested on every machine.

#include "services/platform/platform.h"

namespace dockward {

FileFailure WindowsFailure(int error_code, FileOperation operation);

} // namespace dockward
