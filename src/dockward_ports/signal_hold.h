#pragma once

// Holds back the signals that end a process while the changes are written, so that an
// interrupt can't leave some of them in the file and not the others; a signal that arrived
// meanwhile takes its course once they are all written.

namespace dockward::ports {

class SignalHold {
public:
  SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
  ~SignalHold();
};

} // namespace dockward::ports
