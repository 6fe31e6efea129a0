#pragma once

// How the platform's errno values map onto the program's error numbers.

namespace dockward {

enum class FileOperation { kOpen, kRead, kWrite, kFlush };

// 0 where the errno is no failure of the operation.
int ErrorFromErrno(int errno_value, FileOperation operation);
// Whether an open that failed so may be tried again with less access.
bool IsAccessRefusal(int errno_value);

} // namespace dockward
