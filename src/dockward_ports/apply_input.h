#pragma once

// apply's input, standard input or a file, read in large pieces and handed on one line at a
// time, so that no input can make the run hold more of it than its longest line.

#include "services/platform/platform.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace dockward::ports {

// The longest line taken: a line of show --json is some 400 bytes, and a longer one is refused
// as soon as it is this long.
inline constexpr std::size_t kLongestApplyLine = 65536;

using TakeApplyLine = std::function<void(std::size_t number, std::string_view line)>;

// Hands each line of source ("-" for standard input) to take with its number, counted from 1,
// without its line end; a last line without one counts too. Raises 66 when source can't be
// read, 65 for a line longer than kLongestApplyLine.
void ReadApplyLines(ScriptStreams& streams, const std::string& source, const TakeApplyLine& take);

} // namespace dockward::ports
