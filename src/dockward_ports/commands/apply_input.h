#pragma once

// apply's input, standard input or a file, read in large pieces and handed on one line at a
// time, so that no input can make the run hold more of it than its longest line.

#include "services/platform/platform.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace dockward::ports {

// The longest line taken: a line of show --json is some 400 bytes, and a longer one is refused
// as soon as it is this long.
inline constexpr std::size_t kLongestApplyLine = 65536;

using TakeApplyLine = std::function<void(std::size_t number, std::string_view line)>;

// The input, source ("-" for standard input), open from its construction, which raises 66 when
// it can't be opened, until the run is done with it.
class ApplyInput {
public:
  ApplyInput(ScriptStreams& streams, const std::string& source);
  ApplyInput(const ApplyInput&) = delete;
  ApplyInput& operator=(const ApplyInput&) = delete;
  ~ApplyInput();

  // Hands each line to take with its number, counted from 1, without its line end; a last line
  // without one counts too. Raises 66 when the input can't be read, 65 for a line longer than
  // kLongestApplyLine.
  void ReadLines(const TakeApplyLine& take);

private:
  // The next piece of the input, empty at its end.
  std::string_view Read(std::span<char> into);

  ScriptStreams& streams_;
  std::string source_;
  int handle_ = ScriptStreams::kStandardInput;
};

} // namespace dockward::ports
