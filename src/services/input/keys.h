#pragma once

// The keys of the line editor, as the key decoder delivers them. Several keyboard keys that
// do the same thing (Ctrl-Left and Ctrl-B, Esc and Ctrl-U) arrive as one key.

#include <cstdint>

namespace dockward {

enum class KeyName : std::uint8_t {
  kCharacter, // a typed byte, in Key::byte
  kEnter,
  kLineFeed, // Ctrl-J on the keyboard: switches insert mode off, nothing else
  kBackspace,
  kDelete,
  kLeft,
  kRight,
  kWordLeft,   // Ctrl-Left, Ctrl-B
  kWordRight,  // Ctrl-Right, Ctrl-F
  kHome,       // Home, Ctrl-K
  kEnd,        // End, Ctrl-N
  kEraseLine,  // Esc, Ctrl-U
  kEraseToEnd, // Ctrl-End, Ctrl-E
  kTab,
  kToggleInsert, // Ins, Ctrl-R
  kBreak,        // Ctrl-C, Ctrl-\ (this platform's Ctrl-Break)
  kNoEffect,     // Ctrl-T, F1 to F12, unknown sequences
  kBell,         // Up, Down, Page Up, Page Down, Ctrl-Home, Ctrl-G, Ctrl-L, Alt with a letter
  kResumed,      // no key: the run was stopped and has continued, the screen may have changed
  kResized,      // no key: the terminal has changed its size
};

struct Key {
  KeyName name = KeyName::kNoEffect;
  std::uint8_t byte = 0;
  bool operator==(const Key&) const = default;
};

} // namespace dockward
