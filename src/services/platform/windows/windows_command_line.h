#pragma once

// A Windows command line split into its arguments by the rules of the C runtime: blanks and
// tabs part them, double quotes group them, backslashes before a double quote escape it.

#include <string>
#include <string_view>
#include <vector>

namespace dockward {

// The arguments after the program's name, which is taken whole up to its closing quote or
// first blank, without escapes.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line);

} // namespace dockward
