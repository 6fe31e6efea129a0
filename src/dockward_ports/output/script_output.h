#pragma once

// One of dockward-ports' standard outputs, written through the platform: the results held and
// written in large pieces, the messages at once, so that each is on standard error before
// anything follows it. The first failure is kept for the exit status.

#include "services/platform/platform.h"

#include <string>
#include <string_view>

namespace dockward::ports {

class ScriptOutput {
public:
  ScriptOutput(ScriptStreams& streams, StandardOutput output, bool held);
  ScriptOutput(const ScriptOutput&) = delete;
  ScriptOutput& operator=(const ScriptOutput&) = delete;

  void Write(std::string_view bytes);
  // Writes what is held; gives the error of the first write that failed, 0 when none did.
  int Flush();

private:
  ScriptStreams& streams_;
  StandardOutput output_;
  bool held_;
  std::string pending_;
  int error_ = 0;
};

} // namespace dockward::ports
