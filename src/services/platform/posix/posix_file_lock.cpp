#include "services/platform/posix/posix_platform.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>

namespace dockward {

namespace {

// An open file description's lock, where the system has it: it belongs to the descriptor, not
// to the process, so that closing another descriptor of the same file can't drop it.
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLock = F_SETLK;
#endif

constexpr int kRetryMilliseconds = 10;

struct flock LockRange(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(kWritersLockOffset);
  range.l_len = static_cast<off_t>(kWritersLockLength);
  return range;
}

long long MonotonicMilliseconds() {
  constexpr long long kMillisecondsPerSecond = 1000;
  constexpr long long kNanosecondsPerMillisecond = 1000000;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * kMillisecondsPerSecond + now.tv_nsec / kNanosecondsPerMillisecond;
}

void SleepMilliseconds(int milliseconds) {
  constexpr long kNanosecondsPerMillisecond = 1000000;
  timespec wait{0, milliseconds * kNanosecondsPerMillisecond};
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

} // namespace

// Asked again and again rather than waited for, so that the wait has an end that the program
// sets, without an alarm signal that would cut short the other calls of the run.
SysResult PosixFileSystem::Lock(int handle, int wait_ms) {
  const long long deadline = MonotonicMilliseconds() + wait_ms;
  while (true) {
    struct flock range = LockRange(F_WRLCK);
    if (::fcntl(handle, kSetLock, &range) == 0) {
      return {1, 0};
    }
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
      return {0, errno};
    }
    if (MonotonicMilliseconds() >= deadline) {
      return {0, 0};
    }
    SleepMilliseconds(kRetryMilliseconds);
  }
}

void PosixFileSystem::Unlock(int handle) {
  struct flock range = LockRange(F_UNLCK);
  ::fcntl(handle, kSetLock, &range);
}

} // namespace dockward
