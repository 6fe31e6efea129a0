#pragma once

// Where the line editor's keys come from: a terminal, whose byte sequences (escape
// sequences, UTF-8) are decoded into keys, or redirected standard input, one byte a key.

#include "services/input/keys.h"
#include "services/platform/platform.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace dockward {

// What the wait for a key brings: the key, or a change of the terminal that came first.
using KeyOrChange = std::variant<Key, TerminalChange>;

class Keyboard {
public:
  explicit Keyboard(Terminal& terminal);
  // Keys from redirected input; screen is the terminal that shows their echo, if there is one.
  explicit Keyboard(Stream& stream, Terminal* screen = nullptr);

  // Waits for the next key; kTakenAgain when the run has been stopped and has continued
  // meanwhile on the terminal that the keys come from or that shows their echo, kResized when
  // that terminal has changed its size. At the end of redirected input it raises error 62.
  KeyOrChange NextKey();
  // Waits for one key press on the terminal and takes the whole key, its sequence included.
  // Gives what has happened to the terminal when the wait ended without a key because of it:
  // the screen is then to be brought up to date, and the wait taken up again. kNone when the
  // key has come or the terminal has gone away.
  TerminalChange WaitForKeyPress();
  // Drops every key typed ahead and not yet taken.
  void DiscardTypeAhead();
  bool FromTerminal() const { return terminal_ != nullptr; }

private:
  KeyOrChange NextTerminalKey();
  // Waits for the first byte of the next key; false when the wait ended without one.
  bool AwaitTerminalByte();
  Key DecodePendingKey();
  Key NextStreamKey();
  std::uint8_t NextStreamByte();

  Terminal* terminal_ = nullptr;
  Stream* stream_ = nullptr;
  Terminal* screen_ = nullptr;
  // A key that came in as the run continued after a stop or the terminal changed its size: it
  // is taken once the screen has been brought up to date.
  std::optional<Key> held_key_;
  // Terminal bytes read but not yet taken as a key: the start of a sequence, or what came
  // after Esc and turned out not to continue one.
  std::vector<std::uint8_t> pending_;
  // Whether the last byte of redirected input was a carriage return whose line feed, if one
  // follows, is still to be skipped when the next line is read.
  bool after_carriage_return_ = false;
};

} // namespace dockward
