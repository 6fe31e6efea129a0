#pragma once

// What the system shows of a process that a test started, through /proc: for following a job
// as it stops and continues under a shell.

#include <sys/types.h>

namespace dockward::test {

// The state letter of a process as the system shows it: R, S, T for stopped, ...; nothing
// when there is no such process.
char ProcessState(pid_t pid);

// The process group in the foreground of pid's controlling terminal; -1 when it has none.
pid_t TerminalForeground(pid_t pid);

// The first child of pid; -1 while it has none.
pid_t ChildOf(pid_t pid);

// How many read calls the process has made so far.
long ReadCalls(pid_t pid);

// How often the process has been switched out so far: it grows each time a stopped process
// is continued and runs, if only to stop again.
long ContextSwitches(pid_t pid);

} // namespace dockward::test
