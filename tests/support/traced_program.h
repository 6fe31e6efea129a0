#pragma once

// A program of a test run under strace, for the tests that count or order the system calls the
// built program makes.

#include "support/pty_launch.h"

#include <string>
#include <string_view>

namespace dockward::test {

// Whether strace can trace a program here; a container may forbid it.
bool CanTrace();

// program under strace, which logs the calls named in calls (its trace= list) to log_path, one
// line each, for the program alone. LeakSanitizer refuses to run under a tracer and would end a
// sanitized build's run with 1, so it is turned off for the traced program.
PtyProgram UnderStrace(PtyProgram program, std::string_view calls, const std::string& log_path);

} // namespace dockward::test
