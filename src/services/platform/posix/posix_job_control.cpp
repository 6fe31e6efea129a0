#include "services/platform/posix/posix_job_control.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// ---------------------------------------------------------------------------------------------
// The terminal's hold: in which state an event finds it, what is sent, and the state after.
//
//   state    event                                  sent to the terminal                next
//   -------  -------------------------------------  ----------------------------------  -------
//   NotHeld  HoldTerminal (kTaken)                  the program's modes                  Held
//   Held     a stop signal in the foreground        a line end where the cursor is past  Stopped
//            (kLeftAtAStop)                         a row's start, the stop sequence,
//                                                   the shell's modes
//   Held     a stop signal in the background        nothing: the shell has the terminal  Held
//   Held     SIGCONT in the foreground, after a     the program's modes, the resume      Held
//            SIGSTOP that no handler saw            sequence
//            (kTakenAgain)
//   Stopped  SIGCONT, or a wait for a key, finding  the same                             Held
//            the run in the foreground
//            (kTakenAgain)
//   Held,    SIGCONT in the background              nothing                              Stopped
//   Stopped  (kFoundInTheBackground)
//   Stopped  a wait for a key in the background,    nothing; after a watch for fg, a     Stopped
//            once for each continue                 read that the system stops
//   Held     a signal that ends the run (kEnded)    a line end as at a stop, the restore NotHeld
//                                                   sequence, the shell's modes
//   Stopped  a signal that ends the run             nothing                              (ends)
//   any      ReleaseTerminal (kReleased)            the shell's modes, when Held         NotHeld
//
// MoveHold asserts each move against this chart as it is made.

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

// The chart's moves: the states each event may find, and the state it leaves.
enum class HoldEvent {
  kTaken,
  kLeftAtAStop,
  kTakenAgain,
  kFoundInTheBackground,
  kEnded,
  kReleased
};
struct HoldMove {
  std::array<bool, 3> from; // by Hold
  Hold to;
};
constexpr std::array<HoldMove, 6> kHoldMoves = {{
    {{true, false, false}, kHeld},    // kTaken
    {{false, true, false}, kStopped}, // kLeftAtAStop
    {{false, true, true}, kHeld},     // kTakenAgain
    {{false, true, true}, kStopped},  // kFoundInTheBackground
    {{false, true, false}, kNotHeld}, // kEnded
    {{true, true, true}, kNotHeld},   // kReleased
}};

void MoveHold(HoldEvent event) {
  const HoldMove& move = kHoldMoves[static_cast<std::size_t>(event)];
  assert(move.from[static_cast<std::size_t>(hold)]);
  hold = move.to;
}

int modes_fd = -1;  // the terminal whose modes are set
int screen_fd = -1; // where the sequences go
termios shell_modes{};
termios program_modes{};
// Set when the terminal has been taken again after a stop, or has changed its size, until the
// keyboard asks; the byte in the pipe wakes a wait for a key.
volatile std::sig_atomic_t taken_again = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t resumes = 0;
std::array<int, 2> wake_pipe = {-1, -1};
// How often the run has been continued, and how often it was when it last read the terminal
// from the background to be stopped: once per continue, since a process group that no shell
// could continue is not stopped at all.
volatile std::sig_atomic_t continues = 0;
std::sig_atomic_t continues_at_own_stop = -1;
// Whether a read from the background stops the run; not when the parent had SIGTTIN ignored.
bool background_read_stops = false;
bool keys_on_terminal = false;
pid_t own_group = 0;
volatile std::sig_atomic_t cursor_mid_row = 0;
// The bytes waiting as the program's modes were last set, which the modes before had
// translated; -1 once the terminal has asked.
volatile std::sig_atomic_t translated_ahead = -1;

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

// How long a run continued in the background watches for the terminal before it reads it to be
// stopped: a fg typed right after bg gives the terminal back within it, and a shell that has
// not yet seen its job stop sends no SIGCONT with its fg.
constexpr int kForegroundWatchMs = 100;
constexpr int kForegroundWatchStepMs = 10;

constexpr std::string_view kLineEnd = "\r\n";

void Store(Sequence& sequence, std::string_view bytes) {
  sequence.size = std::min(bytes.size(), sequence.bytes.size());
  std::copy_n(bytes.begin(), sequence.size, sequence.bytes.begin());
}

void Send(const char* bytes, std::size_t size) {
  const ssize_t ignored = ::write(screen_fd, bytes, size);
  static_cast<void>(ignored);
}

void Send(const Sequence& sequence) {
  Send(sequence.bytes.data(), sequence.size);
}

// A process in the background must leave the terminal to the shell. A terminal that is not
// the controlling one has no shell to leave it to.
bool InForeground() {
  const pid_t foreground = ::tcgetpgrp(modes_fd);
  return foreground < 0 || foreground == own_group;
}

// Sets the program's modes and notes how many bytes wait that the modes before translated: a
// carriage return typed ahead then reads as a line feed. Counted under the program's modes,
// which count a line not yet ended too.
bool SetProgramModes() {
  termios before{};
  const bool translated = keys_on_terminal && ::tcgetattr(modes_fd, &before) == 0 &&
                          (before.c_iflag & ICRNL) != 0 && (before.c_iflag & IGNCR) == 0;
  if (::tcsetattr(modes_fd, TCSADRAIN, &program_modes) != 0) {
    return false;
  }
  int waiting = 0;
  if (!translated || ::ioctl(modes_fd, FIONREAD, &waiting) != 0) {
    waiting = 0;
  }
  translated_ahead = waiting;
  return true;
}

void PutTerminalBack(HoldEvent event, const Sequence& sequence) {
  if (hold != kHeld) {
    return;
  }
  if (cursor_mid_row != 0) {
    Send(kLineEnd.data(), kLineEnd.size());
  }
  Send(sequence);
  ::tcsetattr(modes_fd, TCSADRAIN, &shell_modes);
  MoveHold(event);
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
    MoveHold(HoldEvent::kFoundInTheBackground);
    return;
  }
  SetProgramModes();
  Send(resume_sequence);
  MoveHold(HoldEvent::kTakenAgain);
  taken_again = 1;
  resumes = resumes + 1;
  WakeTheWait();
}

// Every other signal waits while a handler runs, but SIGCONT, whose handler takes the terminal
// again as soon as a stop ends.
void Handle(int signal_number, void (*handler)(int), int flags = SA_RESTART) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  sigdelset(&action.sa_mask, SIGCONT);
  action.sa_flags = flags;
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
  PutTerminalBack(HoldEvent::kEnded, restore_sequence);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void StopOnSignal(int signal_number) {
  const int saved_errno = errno;
  if (InForeground()) {
    PutTerminalBack(HoldEvent::kLeftAtAStop, stop_sequence);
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

// Waits up to kForegroundWatchMs for the run to be in the foreground again or continued; true
// when the run is still left to the shell and has not been continued meanwhile.
bool StillInTheBackgroundAfterAWatch(std::sig_atomic_t continues_before) {
  for (int waited = 0; waited < kForegroundWatchMs; waited += kForegroundWatchStepMs) {
    pollfd wake{WakeDescriptor(), POLLIN, 0};
    ::poll(&wake, 1, kForegroundWatchStepMs);
    TakeTerminalIfInForeground();
    if (hold != kStopped || continues != continues_before) {
      return false;
    }
  }
  return true;
}

// A read of the terminal from the background, with SIGTTIN at its default action, stops the
// run in the same step as the system finds it in the background: no fg can come between a look
// and a stop. SIGCONT ends the read rather than resuming it, so that the screen is brought up
// to date before the next key. Where the system doesn't stop the run (a process group that no
// shell could continue) the read fails at once.
std::optional<std::uint8_t> ReadToBeStopped(int fd) {
  struct sigaction ttin_before {};
  struct sigaction cont_before {};
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(SIGTTIN, &default_action, &ttin_before);
  ::sigaction(SIGCONT, nullptr, &cont_before);
  if (cont_before.sa_handler == ContinueOnSignal) {
    Handle(SIGCONT, ContinueOnSignal, 0);
  }
  std::uint8_t byte = 0;
  ssize_t count = -1;
  if (!InForeground()) {
    count = ::read(fd, &byte, 1);
  }
  ::sigaction(SIGCONT, &cont_before, nullptr);
  ::sigaction(SIGTTIN, &ttin_before, nullptr);
  if (count != 1) {
    return std::nullopt;
  }
  return byte;
}

// When the keys come from the terminal: no echo, no line discipline, no signals from the
// keyboard (Ctrl-C and Ctrl-\ are keys of the line editor, Ctrl-Z a typed character), no
// translation of what is written or read. When they come from redirected input, the terminal
// only has to answer the cursor request unseen, and its Ctrl-C still stops a run that waits on
// a silent pipe.
termios ProgramModes(termios modes, bool keys_from_terminal) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  if (keys_from_terminal) {
    modes.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_cflag |= CS8;
    modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN | ISIG);
  }
  // A read blocks until a byte comes, also for a shell that a SIGSTOP left with these modes: it
  // then waits for a key instead of reading the end of its input. The program's own timed
  // waits are poll's, on a descriptor of its own that never blocks.
  modes.c_cc[VMIN] = 1;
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
  keys_on_terminal = keys_from_terminal;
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
  if (!SetProgramModes()) {
    return false;
  }
  MoveHold(HoldEvent::kTaken);
  return true;
}

// The modes first: a signal that comes in between puts them back once more, which does no harm.
void ReleaseTerminal() {
  if (hold == kHeld) {
    ::tcsetattr(modes_fd, TCSADRAIN, &shell_modes);
  }
  MoveHold(HoldEvent::kReleased);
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

// bash's fg of a job that it knows to be running gives it the terminal and sends no SIGCONT;
// the watch before the read, and the wait's look at the foreground now and then where no read
// stops the run, find the terminal given back so.
std::optional<std::uint8_t> AwaitForeground(int fd) {
  TakeTerminalIfInForeground();
  if (hold != kStopped || !background_read_stops || continues_at_own_stop == continues) {
    return std::nullopt;
  }
  const std::sig_atomic_t continues_now = continues;
  continues_at_own_stop = continues_now;
  if (!StillInTheBackgroundAfterAWatch(continues_now)) {
    return std::nullopt;
  }
  return ReadToBeStopped(fd);
}

void DrainWakePipe() {
  std::array<char, 16> wake_ups{};
  while (::read(wake_pipe[0], wake_ups.data(), wake_ups.size()) > 0) {
  }
}

// Each flag is cleared before the pipe is drained: a signal in between leaves its flag set, to
// be seen at the next call. A run whose keys come from elsewhere never waits on the terminal,
// so this is where it finds itself in the foreground again; it costs a system call only while
// the terminal is left to the shell. Taken again, the screen is drawn again whole, which serves
// a new size too.
TerminalChange ConsumeChange() {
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

std::optional<int> ConsumeTranslatedAhead() {
  const SignalsHeld held;
  const int count = translated_ahead;
  translated_ahead = -1;
  if (count < 0) {
    return std::nullopt;
  }
  return count;
}

long Resumes() {
  return resumes;
}

void SetStopSequences(std::string_view stop, std::string_view resume) {
  const SignalsHeld held;
  Store(stop_sequence, stop);
  Store(resume_sequence, resume);
}

void SetCursorMidRow(bool mid_row) {
  cursor_mid_row = mid_row ? 1 : 0;
}

} // namespace dockward
