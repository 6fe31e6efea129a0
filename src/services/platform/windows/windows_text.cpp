/*
 * Converts text between UTF-8 and UTF-16 through the Windows conversion calls, by explicit length
 * rather than by terminator, so embedded NULs survive.
 */
#include "services/platform/windows/windows_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace dockward {

std::wstring WideText(std::string_view utf8) {
  if (utf8.empty()) {
    return {};
  }
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  // One call is enough: UTF-16 needs no more units than the UTF-8 has bytes, so the buffer is cut
  // to fit afterwards.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), size);
  wide.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return wide;
}

std::string Utf8Text(std::wstring_view wide) {
  if (wide.empty()) {
    return {};
  }
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

} // namespace dockward
