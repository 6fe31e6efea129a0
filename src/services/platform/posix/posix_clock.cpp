/*
 * Reads the local wall-clock time to a hundredth of a second, and sleeps for a number of
 * milliseconds.
 */
#include "services/error.h"
#include "services/platform/posix/posix_platform.h"

#include <time.h>

namespace dockward {

LocalTime PosixClock::Now() {
  timespec now{};
  tm local{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || ::localtime_r(&now.tv_sec, &local) == nullptr) {
    RaiseError(errors::kIllegalFunctionCall);
  }
  // tm counts years from 1900 and months from 0; 987,654,321 ns gives 98 hundredths.
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(now.tv_nsec / 10'000'000)};
}

void PosixClock::Sleep(int milliseconds) {
  // 1250 ms becomes 1 s and 250,000,000 ns.
  timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000L};
  while (::nanosleep(&wait, &wait) != 0) {
  }
}

} // namespace dockward
