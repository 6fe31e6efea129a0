#pragma once

// Starting a program in a new pseudo-terminal, with its standard input and output optionally
// elsewhere. PtyScreen builds on this; tests describe the program with PtyProgram.

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace dockward::test {

// Where one of the program's standard streams goes. The pseudo-terminal stays the program's
// controlling terminal in every case, so it can always open /dev/tty.
struct Redirection {
  enum class Kind {
    kTerminal,   // the pseudo-terminal, as in an interactive shell
    kFile,       // path, opened by the program's side: stdin read-only, stdout created anew
    kDescriptor, // fd, an open descriptor of the test (above 2), duplicated onto the stream
    kPipe,       // a pipe held by PtyScreen: see WriteStdin, CloseStdin, CapturedStdout
    kClosed,     // no stream at all: the descriptor is closed, as by a shell's <&- or >&-
  };

  static Redirection Terminal() { return {Kind::kTerminal, {}, -1}; }
  static Redirection File(std::string path) { return {Kind::kFile, std::move(path), -1}; }
  static Redirection Descriptor(int fd) { return {Kind::kDescriptor, {}, fd}; }
  static Redirection Pipe() { return {Kind::kPipe, {}, -1}; }
  static Redirection Closed() { return {Kind::kClosed, {}, -1}; }

  Kind kind = Kind::kTerminal;
  std::string path;
  int fd = -1;
};

struct PtyProgram {
  PtyProgram() = default;
  explicit PtyProgram(std::vector<std::string> program_argv) : argv(std::move(program_argv)) {}

  // argv[0] is looked up in PATH when it has no slash.
  std::vector<std::string> argv;
  // Where the program starts; the test's own directory when empty.
  std::string working_directory;
  // Set on top of the test's environment, after TERM=xterm-256color, so TERM can be overridden
  // too. COLUMNS and LINES are never passed on: the terminal's size is what it says.
  std::vector<std::pair<std::string, std::string>> environment;
  Redirection stdin_from = Redirection::Terminal();
  Redirection stdout_to = Redirection::Terminal();
  // Any kind but a pipe.
  Redirection stderr_to = Redirection::Terminal();
  // Resource limits (RLIMIT_FSIZE, RLIMIT_CORE, ...) set for the program, soft and hard.
  std::vector<std::pair<int, rlim_t>> limits;
  // How long the program may run at most: past it, PtyScreen kills it with everything it
  // started and fails the test.
  int time_limit_ms = 60000;
  // Run as a job under a shell that the harness plays: the program gets a process group of its
  // own and the terminal's foreground, and the session's leader (LaunchedProgram::pid) stays
  // behind as its shell. See kForegroundJob.
  bool as_job = false;
};

// The harness's shell takes the terminal back whenever its job stops, as a shell with job
// control does. Sent to it, these do what fg and bg do: continue the job in the foreground,
// the terminal given to it first, or in the background. It ends with its job's exit status,
// and its job ends with it.
inline constexpr int kForegroundJob = SIGUSR1;
inline constexpr int kBackgroundJob = SIGUSR2;
// Takes the terminal's foreground back while the job runs on, as another process of the
// session may with tcsetpgrp: the job is in the background then without having been stopped.
inline constexpr int kTakeTheTerminal = SIGURG;

// What the test holds of a started program. Descriptors are -1 where there is none.
struct LaunchedProgram {
  pid_t pid = -1;
  int master_fd = -1;       // non-blocking
  std::string slave_path;   // the terminal's name, such as /dev/pts/7
  int stdin_pipe_fd = -1;   // write end, non-blocking, for Redirection::kPipe
  int stdout_pipe_fd = -1;  // read end, non-blocking, for Redirection::kPipe
  std::string initial_stty; // stty -a of the terminal just before the program was started
};

inline constexpr int kTerminalRows = 25;
inline constexpr int kTerminalColumns = 80;

// Forks the program in a new 80 x 25 pseudo-terminal in its own session, which is also its own
// process group. The program is held back until the terminal's modes have been recorded, and
// is killed by the system if the thread that started it dies first (a test program killed at
// its time-out). Throws std::runtime_error when the terminal or process can't be made; a
// program that can't be started writes why on the terminal and exits with 127.
LaunchedProgram LaunchInPty(const PtyProgram& program);

// The processes of a session, zombies included: the session of a launched program is its pid.
// Every process group the program or its shell made (a shell's jobs) lies in it.
std::vector<pid_t> SessionMembers(pid_t session);

// Kills every process of the launched program's session with SIGKILL, again until none is left,
// and reaps those that are this process's children. A process that left the session for one of
// its own (setsid, as Wine's shared wineserver does) is left alone. Gives the wait status of the
// program itself when it was reaped here, -1 when it was not. The caller has to have called
// AdoptOrphans first, so that the program's children come here to be reaped when it dies.
int EndSession(pid_t leader);

// Makes this process the reaper of the orphans of its descendants instead of the system's first
// process, which might never reap them: a killed program's children then end here.
void AdoptOrphans();

// The output of `stty -a` run with standard input on the terminal at slave_path.
std::string ReadSttySettings(const std::string& slave_path);

} // namespace dockward::test
