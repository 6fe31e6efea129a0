/*
 * Launches a program on a fresh pseudo-terminal and later kills and reaps its whole session.
 * LaunchInPty prepares strings and pipes, then forks; the child waits on a pipe while the parent
 * records the terminal's modes, and closing that pipe releases it to set up signals, streams and
 * limits and to exec. With as_job a second fork splits the child into a small shell and its job.
 * The parent reports errors by throwing, the child by exiting with 127. EndSession relies on the
 * child's pid being its session's number and rescans /proc until no member is left.
 */
#include "support/pty_launch.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace dockward::test {
namespace {

// ---------------------------------------------------------------------------------------------
// Prepared before the fork: after it the child may only make async-signal-safe calls.

struct CStrings {
  // The pointers refer into storage, so the strings must stay unchanged while they are in use, and
  // a copy of this object would point into the original. The null at the end is what exec takes as
  // the end of the array.
  explicit CStrings(std::vector<std::string> strings) : storage(std::move(strings)) {
    for (std::string& s : storage) {
      pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
  }
  std::vector<std::string> storage;
  std::vector<char*> pointers;
};

// The test's environment with the terminal's name set and the program's additions on top.
std::vector<std::string> BuildEnvironment(const PtyProgram& program) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    // Splits at the first '=', so "A=b=c" gives the name A and the value "b=c"; an entry without
    // '=' is dropped. The map keeps one value per name, so later assignments replace earlier ones.
    if (equals != std::string::npos) {
      variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
  }
  // Erased before the program's additions are applied, so it is the inherited values that go.
  variables.erase("COLUMNS");
  variables.erase("LINES");
  variables["TERM"] = "xterm-256color";
  for (const auto& [name, value] : program.environment) {
    variables[name] = value;
  }
  std::vector<std::string> result;
  result.reserve(variables.size());
  for (const auto& [name, value] : variables) {
    result.push_back(name + "=");
    result.back() += value;
  }
  return result;
}

// -1 stands for an end that doesn't exist or is closed already, which CloseIfOpen skips.
struct Pipe {
  int read_fd = -1;
  int write_fd = -1;
};

// Close-on-exec keeps both ends out of executed programs; a copy made with dup2 onto a standard
// stream doesn't carry the flag and so survives.
Pipe OpenPipe() {
  std::array<int, 2> fds{};
  if (pipe2(fds.data(), O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
  }
  return {fds[0], fds[1]};
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
}

// Non-blocking mode belongs to this end alone: the program's end of a pipe or terminal stays
// blocking. Close-on-exec is set here for the terminal's master, which doesn't come from pipe2.
void MakeNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// ---------------------------------------------------------------------------------------------
// The child's side, between the fork and exec.

[[noreturn]] void FailInChild(const char* what) {
  // Uses bare write and _exit, so no buffer or exit handler copied from the test runs in the
  // child. The message goes to stderr as it stands at that moment: the redirected one, once that
  // is in place.
  const char prefix[] = "pty harness: cannot ";
  (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
  (void)!write(STDERR_FILENO, what, std::strlen(what));
  (void)!write(STDERR_FILENO, "\r\n", 2);
  _exit(127);
}

// The test runner may ignore or block signals; the program must meet them as a shell's child.
void ResetSignalsInChild() {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  // Ignored signals and the mask both outlive exec, so both are reset. SIGKILL and SIGSTOP refuse
  // the change, but they can't be ignored anyway.
  for (int sig = 1; sig < NSIG; ++sig) {
    sigaction(sig, &default_action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// pipe_end matters just for kPipe and file_flags just for kFile. Stderr is passed -1 as its pipe
// end, so asking for a pipe there ends in FailInChild.
void RedirectInChild(const Redirection& redirection, int stream, int pipe_end, int file_flags) {
  switch (redirection.kind) {
  case Redirection::Kind::kTerminal:
    return;
  case Redirection::Kind::kFile: {
    const int fd = open(redirection.path.c_str(), file_flags, 0644);
    if (fd < 0 || dup2(fd, stream) < 0) {
      FailInChild("open the redirection file");
    }
    // With stdin closed earlier, open may return 0 for stdout's file: dup2 puts it on 1, and
    // closing 0 leaves stdin closed as asked.
    close(fd);
    return;
  }
  case Redirection::Kind::kDescriptor:
    if (dup2(redirection.fd, stream) < 0) {
      FailInChild("duplicate the redirection descriptor");
    }
    return;
  case Redirection::Kind::kPipe:
    if (dup2(pipe_end, stream) < 0) {
      FailInChild("duplicate the redirection pipe");
    }
    return;
  case Redirection::Kind::kClosed:
    close(stream);
    return;
  }
}

void SetLimitsInChild(const PtyProgram& program) {
  for (const auto& [resource, value] : program.limits) {
    const rlimit limit{value, value};
    if (setrlimit(resource, &limit) != 0) {
      FailInChild("set a resource limit");
    }
  }
}

// The program dies with the thread that started it, unless that is gone already.
void DieWithParentInChild(pid_t parent) {
  // The order matters: a parent that dies after prctl triggers the signal, and one that died
  // before it shows up as a changed parent pid.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
    _exit(127);
  }
}

// ---- The harness's shell, for PtyProgram::as_job ----

// Carries out the orders and follows the job until it ends, then ends with its status: the
// program's own, or 128 + the number of the signal that ended it.
[[noreturn]] void RunJobShell(pid_t job, const sigset_t& orders) {
  for (;;) {
    siginfo_t order{};
    const timespec poll_interval{0, 10'000'000};
    // The orders are blocked, so they stay pending until taken here. SIGCHLD is in the set to end
    // the wait as soon as the job changes; the 10 ms limit makes the loop look at the job even
    // without a signal.
    const int got = sigtimedwait(&orders, &order, &poll_interval);
    // The terminal is handed over before SIGCONT, so the continued job doesn't stop again by
    // reading from the background.
    if (got == kForegroundJob) {
      tcsetpgrp(STDIN_FILENO, job);
    }
    if (got == kForegroundJob || got == kBackgroundJob) {
      kill(-job, SIGCONT);
    }
    if (got == kTakeTheTerminal) {
      tcsetpgrp(STDIN_FILENO, getpgrp());
    }
    int status = 0;
    const pid_t changed = waitpid(job, &status, WNOHANG | WUNTRACED);
    if (changed != job) {
      continue;
    }
    if (WIFSTOPPED(status)) {
      tcsetpgrp(STDIN_FILENO, getpgrp());
    } else {
      // A job that exits with 3 gives 3; one ended by signal 9 gives 128 + 9 = 137.
      _exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
    }
  }
}

// Forks the job, which returns to start the program in a process group of its own with the
// terminal's foreground; the shell stays behind in the session's leader and never returns. A
// shell moves the foreground from the background, so it ignores SIGTTOU.
void BecomeJobInChild() {
  sigset_t orders;
  sigemptyset(&orders);
  for (int order : {kForegroundJob, kBackgroundJob, kTakeTheTerminal, SIGCHLD}) {
    sigaddset(&orders, order);
  }
  // Blocked before the fork, so that an order arriving before RunJobShell waits is kept instead of
  // ending the shell by its default action.
  sigprocmask(SIG_BLOCK, &orders, nullptr);
  const pid_t shell = getpid();
  const pid_t job = fork();
  if (job < 0) {
    FailInChild("fork the job");
  }
  if (job > 0) {
    signal(SIGTTOU, SIG_IGN);
    // Both sides make the group, here and after the fork in the job, so it exists whichever runs
    // first and kill(-job) finds it.
    setpgid(job, job);
    // Otherwise the shell would hold pipe ends open after the program closed its own, and the test
    // would not see the end of the output.
    close_range(3, ~0U, 0);
    RunJobShell(job, orders);
  }
  // The death signal isn't inherited through fork, so the job asks for its own, tied to the shell,
  // with the same check of the parent afterwards.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != shell) {
    _exit(127);
  }
  setpgid(0, 0);
  // The job's new group is still in the background, where tcsetpgrp would stop it with SIGTTOU.
  // The mask is emptied again below because exec would keep it.
  sigaddset(&orders, SIGTTOU);
  sigprocmask(SIG_BLOCK, &orders, nullptr);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Waits until the parent has recorded the terminal's modes and closes its end of the pipe.
void AwaitGoInChild(Pipe go) {
  // While the child held a write end itself, its read could never reach the end of the pipe. No
  // byte is sent: the read returns 0 when the parent closes its end or dies.
  close(go.write_fd);
  char ignored = 0;
  while (read(go.read_fd, &ignored, 1) < 0 && errno == EINTR) {
  }
}

[[noreturn]] void RunChild(const PtyProgram& program, const CStrings& argv, const CStrings& envp,
                           pid_t parent, Pipe go, Pipe stdin_pipe, Pipe stdout_pipe) {
  DieWithParentInChild(parent);
  AwaitGoInChild(go);
  ResetSignalsInChild();
  // Comes before the redirections, because the job takes the foreground through stdin, which must
  // still be the terminal.
  if (program.as_job) {
    BecomeJobInChild();
  }
  RedirectInChild(program.stdin_from, STDIN_FILENO, stdin_pipe.read_fd, O_RDONLY);
  RedirectInChild(program.stdout_to, STDOUT_FILENO, stdout_pipe.write_fd,
                  O_WRONLY | O_CREAT | O_TRUNC);
  RedirectInChild(program.stderr_to, STDERR_FILENO, -1, O_WRONLY | O_CREAT | O_TRUNC);
  SetLimitsInChild(program);
  // Has to follow the redirections, which copy from descriptors above 2. The change of directory
  // comes later still, so a relative redirection path is resolved from the test's directory.
  close_range(3, ~0U, 0);
  if (!program.working_directory.empty() && chdir(program.working_directory.c_str()) != 0) {
    FailInChild("change to the working directory");
  }
  // The PATH searched is the test's own, not one given in program.environment. A relative argv[0]
  // with a slash is resolved from the new working directory. The call returns only on failure.
  execvpe(argv.pointers[0], argv.pointers.data(), envp.pointers.data());
  FailInChild("execute the program");
}

// ---------------------------------------------------------------------------------------------
// The parent's side.

std::string ReadUntilEnd(int fd, int max_ms) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    // Waits in slices of 50 ms so that the deadline is checked even when nothing arrives. End of
    // file, a read error or the deadline ends the loop, and what was read so far is returned.
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 50) <= 0) {
      continue;
    }
    std::array<char, 4096> buffer{};
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got <= 0) {
      break;
    }
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return text;
}

std::string SlavePath(int master_fd) {
  std::array<char, 128> name{};
  if (ptsname_r(master_fd, name.data(), name.size()) != 0) {
    throw std::runtime_error("ptsname_r failed");
  }
  return name.data();
}

Pipe PipeFor(const Redirection& redirection) {
  return redirection.kind == Redirection::Kind::kPipe ? OpenPipe() : Pipe{};
}

} // namespace

std::string ReadSttySettings(const std::string& slave_path) {
  Pipe out = OpenPipe();
  const pid_t pid = fork();
  if (pid < 0) {
    close(out.read_fd);
    close(out.write_fd);
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    dup2(out.write_fd, STDOUT_FILENO);
    // Errors go into the same pipe, so a failing stty shows in the returned text and not as an
    // exception.
    dup2(out.write_fd, STDERR_FILENO);
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
    const int tty = open(slave_path.c_str(), O_RDONLY | O_NOCTTY);
    if (tty < 0 || dup2(tty, STDIN_FILENO) < 0) {
      FailInChild("open the terminal for stty");
    }
    execlp("stty", "stty", "-a", nullptr);
    FailInChild("execute stty");
  }
  // The parent's write end must go first, or the read would wait for its time limit even after
  // stty ended.
  close(out.write_fd);
  std::string text = ReadUntilEnd(out.read_fd, 5000);
  close(out.read_fd);
  // Stops an stty that outlasted the limit. If it has ended, it is still an unreaped zombie, so
  // its pid can't belong to another process.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return text;
}

LaunchedProgram LaunchInPty(const PtyProgram& program) {
  if (program.argv.empty()) {
    throw std::invalid_argument("no program to start");
  }
  const CStrings argv(program.argv);
  const CStrings envp(BuildEnvironment(program));
  Pipe go = OpenPipe();
  Pipe stdin_pipe = PipeFor(program.stdin_from);
  Pipe stdout_pipe = PipeFor(program.stdout_to);

  winsize size{};
  size.ws_row = kTerminalRows;
  size.ws_col = kTerminalColumns;
  LaunchedProgram launched;
  // Taken before the fork, so the child can compare its parent with it.
  const pid_t parent = getpid();
  launched.pid = forkpty(&launched.master_fd, nullptr, nullptr, &size);
  if (launched.pid == 0) {
    RunChild(program, argv, envp, parent, go, stdin_pipe, stdout_pipe);
  }
  // The child's ends are closed here so that end of file on stdout, or a missing reader on stdin,
  // depends on the program's side alone.
  CloseIfOpen(go.read_fd);
  CloseIfOpen(stdin_pipe.read_fd);
  CloseIfOpen(stdout_pipe.write_fd);
  launched.stdin_pipe_fd = stdin_pipe.write_fd;
  launched.stdout_pipe_fd = stdout_pipe.read_fd;
  if (launched.pid < 0) {
    const int error = errno;
    CloseIfOpen(go.write_fd);
    CloseIfOpen(launched.stdin_pipe_fd);
    CloseIfOpen(launched.stdout_pipe_fd);
    throw std::runtime_error(std::string("forkpty: ") + std::strerror(error));
  }
  for (int fd : {launched.master_fd, launched.stdin_pipe_fd, launched.stdout_pipe_fd}) {
    if (fd >= 0) {
      MakeNonBlocking(fd);
    }
  }
  try {
    launched.slave_path = SlavePath(launched.master_fd);
    launched.initial_stty = ReadSttySettings(launched.slave_path);
  } catch (...) {
    // The child is killed while the go pipe is still open; closing that first would let the
    // program start.
    EndSession(launched.pid);
    for (int* fd :
         {&go.write_fd, &launched.master_fd, &launched.stdin_pipe_fd, &launched.stdout_pipe_fd}) {
      CloseIfOpen(*fd);
    }
    throw;
  }
  // This close is the go signal, so the program may already be running when the function returns.
  CloseIfOpen(go.write_fd);
  return launched;
}

namespace {

// The session of a process from /proc/PID/stat, whose second field, the name in parentheses,
// may itself hold blanks and parentheses; -1 when the process is gone.
pid_t SessionOf(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) {
    return -1;
  }
  // Searching from the end copes with odd names: in "12 (a) b) S 1 12 12" the fields after the
  // last parenthesis are S, parent 1, group 12 and session 12.
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) {
    return -1;
  }
  std::istringstream fields(line.substr(name_end + 1));
  std::string state;
  pid_t parent = 0;
  pid_t group = 0;
  pid_t session = -1;
  fields >> state >> parent >> group >> session;
  return session;
}

} // namespace

std::vector<pid_t> SessionMembers(pid_t session) {
  std::vector<pid_t> members;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) {
    throw std::runtime_error(std::string("/proc: ") + std::strerror(errno));
  }
  while (const dirent* entry = readdir(proc)) {
    const std::string name = entry->d_name;
    // Names made of digits alone are processes. One that vanishes after being listed gives -1 and
    // doesn't match. The scan is no atomic snapshot, which is why EndSession repeats it.
    if (name.find_first_not_of("0123456789") == std::string::npos && SessionOf(name) == session) {
      members.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  closedir(proc);
  return members;
}

namespace {

// Whether pid is a child of this process not yet reaped.
bool UnreapedChild(pid_t pid) {
  siginfo_t info{};
  // With WNOHANG a child that is still running also gives 0; failure means there is no such child.
  // WNOWAIT leaves the status for a later waitpid.
  return waitid(P_PID, static_cast<id_t>(pid), &info,
                WEXITED | WSTOPPED | WCONTINUED | WNOHANG | WNOWAIT) == 0;
}

// The session's members, and its leader until it is reaped: a leader just forked may not have
// made its session yet.
std::vector<pid_t> MembersAndLeader(pid_t leader) {
  std::vector<pid_t> members = SessionMembers(leader);
  // If leader 500 has not made its session yet, its stat still shows the test's session, so the
  // scan misses it and it is added here.
  if (std::find(members.begin(), members.end(), leader) == members.end() && UnreapedChild(leader)) {
    members.push_back(leader);
  }
  return members;
}

} // namespace

int EndSession(pid_t leader) {
  constexpr auto kGiveUpAfter = std::chrono::seconds(10);
  const auto give_up = std::chrono::steady_clock::now() + kGiveUpAfter;
  int leader_status = -1;
  // Each round scans afresh, which catches processes forked during the previous one. Zombies count
  // as members until reaped; the time limit ends the loop if some never go.
  for (std::vector<pid_t> members = MembersAndLeader(leader);
       !members.empty() && std::chrono::steady_clock::now() < give_up;
       members = MembersAndLeader(leader)) {
    for (const pid_t pid : members) {
      kill(pid, SIGKILL);
    }
    for (const pid_t pid : members) {
      int status = 0;
      // waitpid gives 0 for a child not dead yet and -1 for a process that isn't a child, so
      // neither disturbs the leader's status; a later round tries again.
      if (waitpid(pid, &status, WNOHANG) == leader) {
        leader_status = status;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return leader_status;
}

void AdoptOrphans() {
  // Set for the whole process, so calling it again before each launch changes nothing.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
}

} // namespace dockward::test
