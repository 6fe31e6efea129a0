#include "services/platform/posix/posix_job_control.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace dockward {

namespace {

// ---------------------------------------------------------------------------------------------
// Holding the terminal: its modes are the program's from Open to the end of the run, and put
// back as the shell had them on every way out, a signal included, and while the run is
// stopped from outside. The signal handlers can only use what is stored here, so the modes,
// descriptors and sequences live in plain globals, the sequences in fixed buffers, since a
// handler may neither allocate nor follow a string's heap pointer.

// Stopped: left to the shell by a stop from outside, to be taken again when the run is in the
// foreground again.
enum Hold : std::sig_atomic_t { kNotHeld, kHeld, kStopped };

volatile std::sig_atomic_t hold = kNotHeld;
int modes_fd = -1;  // the terminal whose modes are set
int screen_fd = -1; // where the sequences go
termios shell_modes{};
termios program_modes{};
// Set when the terminal has been taken again after a stop, or has changed its size, until the
// keyboard asks; the byte in the pipe wakes a wait for a key.
volatile std::sig_atomic_t taken_again = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t times_taken_again = 0;
std::array<int, 2> wake_pipe = {-1, -1};
// How often the run has been continued, and how often it was when it last stopped itself for
// being in the background: once per continue, since a process group that no shell could
// continue is not stopped at all.
volatile std::sig_atomic_t continues = 0;
std::sig_atomic_t continues_at_own_stop = -1;
// Whether a stop for reading from the background stops the run; not when the parent had it
// ignored.
bool background_read_stops = false;
pid_t own_group = 0;

struct Sequence {
  std::array<char, 64> bytes{};
  std::size_t size = 0;
};
Sequence restore_sequence; // undoes what the console set up on the screen, at the run's end
Sequence stop_sequence;    // the same and the shell's colours, at a stop
Sequence resume_sequence;  // sets it up again

// The signals that end the run and can be caught, with the real-time signals from SIGRTMIN to
// SIGRTMAX. The run still ends by the signal itself, so that the parent learns what it would
// without a handler, and a crash signal dumps core where the system is set to.
constexpr std::array kEndingSignals = {SIGHUP,    SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                                       SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGSYS,
                                       SIGIO,
#ifdef SIGSTKFLT
                                       SIGSTKFLT,
#endif
                                       SIGTRAP,   SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,  SIGABRT};
// Stops from outside. Ctrl-Z typed at the line editor is a key, not one of these.
constexpr std::array kStopSignals = {SIGTSTP, SIGTTIN, SIGTTOU};

void Store(Sequence& sequence, std::string_view bytes) {
  sequence.size = std::min(bytes.size(), sequence.bytes.size());
  std::copy_n(bytes.begin(), sequence.size, sequence.bytes.begin());
}

void Send(const Sequence& sequence) {
  const ssize_t ignored = ::write(screen_fd, sequence.bytes.data(), sequence.size);
  static_cast<void>(ignored);
}

// A process in the background must leave the terminal to the shell. A terminal that is not
// the controlling one has no shell to leave it to.
bool InForeground() {
  const pid_t foreground = ::tcgetpgrp(modes_fd);
  return foreground < 0 || foreground == own_group;
}

void PutTerminalBack(Hold after, const Sequence& sequence) {
  if (hold != kHeld) {
    return;
  }
  Send(sequence);
  ::tcsetattr(modes_fd, TCSADRAIN, &shell_modes);
  hold = after;
}

void WakeTheWait() {
  const ssize_t ignored = ::write(wake_pipe[1], "", 1);
  static_cast<void>(ignored);
}

// Also after a SIGSTOP, which no handler sees: the shell may have put its own modes in. A run
// continued in the background (bg, kill -CONT) leaves the terminal to the shell, even when no
// handler saw it stop, until it is in the foreground again.
void TakeTerminalAgain() {
  if (hold == kNotHeld) {
    return;
  }
  if (!InForeground()) {
    hold = kStopped;
    return;
  }
  ::tcsetattr(modes_fd, TCSADRAIN, &program_modes);
  Send(resume_sequence);
  hold = kHeld;
  taken_again = 1;
  times_taken_again = times_taken_again + 1;
  WakeTheWait();
}

// Every other signal waits while a handler runs, but SIGCONT, whose handler takes the terminal
// again as soon as a stop ends.
void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  sigdelset(&action.sa_mask, SIGCONT);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal_number, &action, nullptr);
}

bool Ignored(int signal_number) {
  struct sigaction current {};
  return ::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// A signal the parent set to be ignored (nohup, a background job) stays ignored.
void HandleUnlessIgnored(int signal_number, void (*handler)(int)) {
  if (!Ignored(signal_number)) {
    Handle(signal_number, handler);
  }
}

void EndOnSignal(int signal_number) {
  PutTerminalBack(kNotHeld, restore_sequence);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void StopOnSignal(int signal_number) {
  const int saved_errno = errno;
  if (InForeground()) {
    PutTerminalBack(kStopped, stop_sequence);
  }
  ::signal(signal_number, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(signal_number);
  // Here again once the run continues, or at once where the system drops the stop, as it does
  // for a process group that no shell could continue.
  Handle(signal_number, StopOnSignal);
  if (hold == kStopped) {
    TakeTerminalAgain();
  }
  errno = saved_errno;
}

void ContinueOnSignal(int /*signal_number*/) {
  const int saved_errno = errno;
  continues = continues + 1;
  TakeTerminalAgain();
  errno = saved_errno;
}

void NoteResize(int /*signal_number*/) {
  const int saved_errno = errno;
  resized = 1;
  WakeTheWait();
  errno = saved_errno;
}

// What a handler reads must not change halfway through: the handlers wait meanwhile.
class SignalsHeld {
public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before_);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

private:
  sigset_t before_{};
};

void TakeTerminalIfInForeground() {
  const SignalsHeld held;
  if (hold == kStopped) {
    TakeTerminalAgain();
  }
}

// When the keys come from the terminal: no echo, no line discipline, no signals from the
// keyboard (Ctrl-C and Ctrl-\ are keys of the line editor, Ctrl-Z a typed character), no
// translation of what is written. When they come from redirected input, the terminal only has
// to answer the cursor request unseen, and its Ctrl-C still stops a run that waits on a silent
// pipe.
termios ProgramModes(termios modes, bool keys_from_terminal) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  if (keys_from_terminal) {
    modes.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_cflag |= CS8;
    modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN | ISIG);
  }
  // A read never waits: it comes only after poll found a byte, and when a stop lands in it
  // (a read from the background stops the run), the byte may have gone to the shell by the
  // time the run is back in the foreground. The wait for a key stays in poll, which a
  // continued run can wake.
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  return modes;
}

} // namespace

bool HoldTerminal(int fd, int screen, bool keys_from_terminal, std::string_view restore) {
  Store(restore_sequence, restore);
  screen_fd = screen;
  if (::tcgetattr(fd, &shell_modes) != 0) {
    return false;
  }
  program_modes = ProgramModes(shell_modes, keys_from_terminal);
  modes_fd = fd;
  own_group = ::getpgrp();
  if (::pipe2(wake_pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    wake_pipe = {-1, -1};
  }
  for (int signal_number : kEndingSignals) {
    HandleUnlessIgnored(signal_number, EndOnSignal);
  }
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    HandleUnlessIgnored(signal_number, EndOnSignal);
  }
  for (int signal_number : kStopSignals) {
    HandleUnlessIgnored(signal_number, StopOnSignal);
  }
  HandleUnlessIgnored(SIGCONT, ContinueOnSignal);
  HandleUnlessIgnored(SIGWINCH, NoteResize);
  background_read_stops = keys_from_terminal && !Ignored(SIGTTIN);
  if (::tcsetattr(fd, TCSADRAIN, &program_modes) != 0) {
    return false;
  }
  hold = kHeld;
  return true;
}

// The modes first: a signal that comes in between puts them back once more, which does no harm.
void ReleaseTerminal() {
  if (hold == kHeld) {
    ::tcsetattr(modes_fd, TCSADRAIN, &shell_modes);
  }
  hold = kNotHeld;
}

int WakeDescriptor() {
  return wake_pipe[0];
}

bool TakenAgain() {
  return taken_again != 0;
}

bool Resized() {
  return resized != 0;
}

bool LeftToShell() {
  return hold == kStopped;
}

// bash's fg of a job that it knows to be running gives it the terminal and sends no SIGCONT, so
// a run continued in the background stops again, as its next read from the terminal would stop
// it; the shell then knows it stopped and continues it with fg. Where no stop comes, the wait
// looks at the terminal's foreground now and then instead.
void StopUntilInForeground() {
  TakeTerminalIfInForeground();
  if (hold != kStopped || !background_read_stops || continues_at_own_stop == continues) {
    return;
  }
  continues_at_own_stop = continues;
  // A shell's fg between the look and the stop finds the run stopped and says so, as it would
  // for a read from the background; the look comes last, so that this is as rare as there.
  if (!InForeground()) {
    ::kill(0, SIGTTIN);
  }
}

void DrainWakePipe() {
  std::array<char, 16> wake_ups{};
  while (::read(wake_pipe[0], wake_ups.data(), wake_ups.size()) > 0) {
  }
}

// Each flag is cleared before the pipe is drained: a signal in between leaves its flag set, to
// be seen at the next call. A run whose keys come from elsewhere never waits on the terminal,
// so this is where it finds itself in the foreground again; it costs a system call only while
// the terminal is left to the shell.
TerminalChange TakeChange() {
  if (hold == kStopped) {
    TakeTerminalIfInForeground();
  }
  if (taken_again != 0) {
    taken_again = 0;
    resized = 0;
    DrainWakePipe();
    return TerminalChange::kTakenAgain;
  }
  if (resized != 0) {
    resized = 0;
    DrainWakePipe();
    return TerminalChange::kResized;
  }
  return TerminalChange::kNone;
}

long TimesTakenAgain() {
  return times_taken_again;
}

void SetStopSequences(std::string_view stop, std::string_view resume) {
  const SignalsHeld held;
  Store(stop_sequence, stop);
  Store(resume_sequence, resume);
}

} // namespace dockward
