// The POSIX terminal on a pseudo-terminal of its own: each case runs in a child process that is
// the leader of its own session, with the terminal as its controlling one, since the terminal's
// hold sets signal handlers and modes for the whole process.

#include "services/platform/posix/posix_platform.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace dockward {
namespace {

// How long a child may take before SIGALRM ends it: a wait that never ends fails the case.
constexpr unsigned kChildTimeLimitS = 10;

long CpuTimeMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& time) { return time.tv_sec * 1000L + time.tv_usec / 1000L; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs body in the child with standard input and output on the terminal, and meanwhile in the
// parent with the terminal's master side, which meanwhile may close (setting it to -1). What the
// child writes is read and dropped. Gives body's result, or 128 + the signal that ended the
// child.
int RunOnATerminal(const std::function<int(int master)>& body,
                   const std::function<void(int& master)>& meanwhile = {}) {
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return -1;
  }
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    alarm(kChildTimeLimitS);
    _exit(body(master));
  }
  close(slave);
  if (meanwhile) {
    meanwhile(master);
  }
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    pollfd readable{master, POLLIN, 0};
    if (master >= 0 && poll(&readable, 1, 20) > 0) {
      char dropped[256];
      if (read(master, dropped, sizeof dropped) <= 0) {
        close(master);
        master = -1;
      }
    } else if (master < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (master >= 0) {
    close(master);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::unique_ptr<PosixTerminal> OpenTerminal() {
  return PosixTerminal::Open(true, true, "");
}

// A stop that the system drops, as it does for a process group that no shell could continue,
// still puts the terminal back and takes it again: that counts as a resume, told once.
TEST(PosixTerminalTest, ATakeAgainIsCountedAndToldOnce) {
  EXPECT_EQ(RunOnATerminal([](int /*master*/) {
              const auto terminal = OpenTerminal();
              if (!terminal || terminal->Resumes() != 0) {
                return 1;
              }
              kill(getpid(), SIGTSTP);
              if (terminal->Resumes() != 1) {
                return 2;
              }
              if (terminal->ConsumeChange() != TerminalChange::kTakenAgain) {
                return 3;
              }
              return terminal->ConsumeChange() == TerminalChange::kNone ? 0 : 4;
            }),
            0);
}

// A new size ends a wait for a key, but not the short wait for the rest of a sequence or for
// the terminal's answer, which goes on to the byte that comes.
TEST(PosixTerminalTest, ATimedReadGoesOnThroughAResize) {
  EXPECT_EQ(RunOnATerminal([](int master) {
              const auto terminal = OpenTerminal();
              if (!terminal || write(master, "x", 1) != 1) {
                return 1;
              }
              raise(SIGWINCH);
              const std::optional<std::uint8_t> byte = terminal->ReadByte(1000);
              return byte == std::optional<std::uint8_t>('x') ? 0 : 2;
            }),
            0);
}

// The wake-up that a resize leaves is taken up, so that a timed read that nothing answers waits
// instead of spinning.
TEST(PosixTerminalTest, AResizeDuringATimedReadCostsNoTime) {
  EXPECT_EQ(RunOnATerminal([](int /*master*/) {
              const auto terminal = OpenTerminal();
              if (!terminal) {
                return 1;
              }
              raise(SIGWINCH);
              const long before = CpuTimeMs();
              if (terminal->ReadByte(300)) {
                return 2;
              }
              return CpuTimeMs() - before < 100 ? 0 : 3;
            }),
            0);
}

// With SIGHUP ignored, as nohup leaves it, nothing ends the run when its terminal closes but
// the wait for a key, which finds the terminal gone: it ends without a byte or a change.
TEST(PosixTerminalTest, AWaitForAKeyEndsWhenTheTerminalHangsUp) {
  EXPECT_EQ(RunOnATerminal(
                [](int master) {
                  signal(SIGHUP, SIG_IGN);
                  close(master);
                  const auto terminal = OpenTerminal();
                  if (!terminal) {
                    return 1;
                  }
                  // The hangup continues the session's leader, which takes the terminal again
                  // and is told so first.
                  for (int wait = 1; wait <= 3; ++wait) {
                    if (terminal->ReadByte(-1)) {
                      return 2;
                    }
                    if (terminal->ConsumeChange() == TerminalChange::kNone) {
                      return 0;
                    }
                  }
                  return 3;
                },
                [](int& master) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
                  close(master);
                  master = -1;
                }),
            0);
}

} // namespace
} // namespace dockward
