#pragma once

// The platform of the machine the program is built for: NativePlatform, and NativeFileSystem
// for the tests that use the real file system.

#ifdef _WIN32
#include "services/platform/windows_platform.h"
#else
#include "services/platform/posix_platform.h"
#endif
