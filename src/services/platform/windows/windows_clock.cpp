/*
 * Reads the local time and sleeps through the Windows API.
 */
#include "services/platform/windows/windows_platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace dockward {

LocalTime WindowsClock::Now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // The last field is in hundredths, rounded down: 987 milliseconds give 98.
  return {
      now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

void WindowsClock::Sleep(int milliseconds) {
  ::Sleep(static_cast<DWORD>(milliseconds));
}

} // namespace dockward
