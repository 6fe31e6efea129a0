#pragma once

// How a platform's error codes become the program's numbered errors: one table per platform,
// each row an error code with the error it raises on opening, reading, writing and flushing,
// 0 where it is no failure of that operation.

#include "services/platform/platform.h"

#include <span>

namespace dockward {

struct ErrorCodeMeaning {
  int code;
  int on_open;
  int on_read;
  int on_write;
  int on_flush;
  bool access_refusal;
};

// What code means in table; a code that no row names is a refusal that less access won't get
// past, "Path/File access error".
FileFailure FailureIn(std::span<const ErrorCodeMeaning> table, int code, FileOperation operation);

} // namespace dockward
