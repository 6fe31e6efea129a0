#pragma once

// The Windows API speaks UTF-16; the program's texts (file names, what goes to the screen)
// are UTF-8.

#include <string>
#include <string_view>

namespace dockward {

std::wstring WideText(std::string_view utf8);
std::string Utf8Text(std::wstring_view wide);

} // namespace dockward
