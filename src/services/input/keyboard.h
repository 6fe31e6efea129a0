#pragma once

// Where the line editor's keys come from: a terminal, whose byte sequences (escape
// sequences, UTF-8) are decoded into keys, or redirected standard input, one byte a key.

#include "services/input/keys.h"
#include "services/platform/platform.h"

#include <cstdint>
#include <vector>

namespace dockward {

class Keyboard {
public:
  explicit Keyboard(Terminal& terminal);
  explicit Keyboard(Stream& stream);

  // Waits for the next key; from a terminal, kResumed when the run has been stopped and has
  // continued meanwhile. At the end of redirected input it raises error 62.
  Key NextKey();
  // Waits for one key press on the terminal and takes the whole key, its sequence included.
  void WaitForKeyPress();
  // Drops every key typed ahead and not yet taken.
  void DiscardTypeAhead();
  bool FromTerminal() const { return terminal_ != nullptr; }

private:
  Key NextTerminalKey();
  // Waits for the first byte of the next key; false when the wait ended without one.
  bool AwaitTerminalByte();
  Key DecodePendingKey();
  Key NextStreamKey();
  std::uint8_t NextStreamByte();

  Terminal* terminal_ = nullptr;
  Stream* stream_ = nullptr;
  // Terminal bytes read but not yet taken as a key: the start of a sequence, or what came
  // after Esc and turned out not to continue one.
  std::vector<std::uint8_t> pending_;
  // Whether the last byte of redirected input was a carriage return whose line feed, if one
  // follows, is still to be skipped when the next line is read.
  bool after_carriage_return_ = false;
};

} // namespace dockward
