#include "dockward_ports/output/script_output.h"

namespace dockward::ports {

namespace {

// Results are written once this much is held: a show of all ports is one write.
constexpr std::size_t kLargestHeld = std::size_t{256} * 1024;

} // namespace

ScriptOutput::ScriptOutput(ScriptStreams& streams, StandardOutput output, bool held)
    : streams_(streams), output_(output), held_(held) {}

void ScriptOutput::Write(std::string_view bytes) {
  pending_.append(bytes);
  if (!held_ || pending_.size() >= kLargestHeld) {
    Flush();
  }
}

// Nothing more is written after a failure: the reader that went away or the full medium would
// refuse it too.
int ScriptOutput::Flush() {
  if (error_ == 0 && !pending_.empty()) {
    error_ = streams_.Write(output_, pending_).error;
  }
  pending_.clear();
  return error_;
}

} // namespace dockward::ports
