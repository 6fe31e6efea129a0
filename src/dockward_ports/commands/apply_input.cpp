/*
 * Reads the input of apply piece by piece and joins the pieces into lines, which go to a callback
 * one at a time. The constructor settles the handle, Read fills one buffer from it, and ReadLines
 * keeps the unfinished end of a piece until the next one completes it. Failures raise from
 * wherever they occur.
 */
#include "dockward_ports/commands/apply_input.h"

#include "dockward_ports/output/exit_status.h"
#include "services/error.h"

#include <array>
#include <cstdint>
#include <span>

namespace dockward::ports {

namespace {

[[noreturn]] void RaiseLongLine(std::size_t number) {
  RaiseError(kDataRefused, "apply: line " + std::to_string(number) + " is longer than " +
                               std::to_string(kLongestApplyLine) + " bytes, nothing written");
}

} // namespace

ApplyInput::ApplyInput(ScriptStreams& streams, const std::string& source)
    : streams_(streams), source_(source) {
  if (source == "-") {
    return;
  }
  const SysResult opened = streams.OpenInput(source);
  if (opened.Failed()) {
    RaiseError(kInputMissing, "apply: " + source + ": " + streams.Explain(opened.error));
  }
  handle_ = static_cast<int>(opened.value);
}

ApplyInput::~ApplyInput() {
  streams_.CloseInput(handle_);
}

std::string_view ApplyInput::Read(std::span<char> into) {
  const SysResult read =
      streams_.ReadInput(handle_, {reinterpret_cast<std::uint8_t*>(into.data()), into.size()});
  if (read.Failed()) {
    RaiseError(kInputMissing,
               "apply: " + source_ + ": " + streams_.Explain(read.error) + ", nothing written");
  }
  return {into.data(), static_cast<std::size_t>(read.value)};
}

// With the pieces "ab\ncd" and "e\n", take gets 1 and "ab", then 2 and "cde". The view it gets is
// valid only during the call, as line is reused.
void ApplyInput::ReadLines(const TakeApplyLine& take) {
  std::array<char, kLongestApplyLine> piece;
  std::string line;
  line.reserve(kLongestApplyLine);
  std::size_t number = 1;
  for (std::string_view rest = Read(piece); !rest.empty(); rest = Read(piece)) {
    for (std::size_t end = rest.find('\n'); end != rest.npos; end = rest.find('\n')) {
      if (line.size() + end > kLongestApplyLine) {
        RaiseLongLine(number);
      }
      line += rest.substr(0, end);
      take(number++, line);
      line.clear();
      rest.remove_prefix(end + 1);
    }
    // Checked before appending, so line never outgrows its reserved room; exactly 65536 bytes
    // still pass.
    if (line.size() + rest.size() > kLongestApplyLine) {
      RaiseLongLine(number);
    }
    line += rest;
  }
  if (!line.empty()) {
    take(number, line);
  }
}

} // namespace dockward::ports
