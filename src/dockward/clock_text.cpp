#include "dockward/clock_text.h"

namespace dockward {

namespace {

constexpr int kHalfSecondHundredths = 50;
constexpr int kLastSecondOfDay = 23 * 3600 + 59 * 60 + 59;

std::string TwoDigits(int value) {
  char digits[3] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10),
                    '\0'};
  return digits;
}

} // namespace

// A rounding that would carry into the next day stays on the day's last second: the
// message wants a time of day.
std::string CurrentTimeText(Clock& clock) {
  const LocalTime now = clock.Now();
  int seconds = now.hour * 3600 + now.minute * 60 + now.second;
  if (now.hundredths >= kHalfSecondHundredths && seconds < kLastSecondOfDay) {
    ++seconds;
  }
  return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" +
         TwoDigits(seconds % 60);
}

std::string CurrentDateText(Clock& clock) {
  const LocalTime now = clock.Now();
  return TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" + TwoDigits(now.year / 100) +
         TwoDigits(now.year % 100);
}

} // namespace dockward
