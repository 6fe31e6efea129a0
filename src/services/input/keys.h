#pragma once

// The keys that the key decoder delivers: the key itself and the modifier keys held with it.
// What a key does is the line editor's business (line_edit_rules.h), so that one key decoded
// one way can do what a table of bindings says.

#include <cstdint>

namespace dockward {

enum class KeyCode : std::uint8_t {
  kByte, // a typed byte, in Key::byte: a character, a control byte, Esc
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kUntypable,       // a character without a code page 437 byte, or bytes that are no UTF-8
  kUnknownSequence, // a sequence that names no key here, swallowed whole
};

// The modifier keys as bits. xterm's modifier number in a sequence is one more than these.
enum class Modifiers : std::uint8_t {
  kNone = 0,
  kShift = 1,
  kAlt = 2,
  kCtrl = 4,
};

constexpr Modifiers operator|(Modifiers left, Modifiers right) {
  return static_cast<Modifiers>(static_cast<std::uint8_t>(left) | static_cast<std::uint8_t>(right));
}

constexpr bool Holds(Modifiers held, Modifiers wanted) {
  return (static_cast<std::uint8_t>(held) & static_cast<std::uint8_t>(wanted)) != 0;
}

constexpr Modifiers Without(Modifiers held, Modifiers dropped) {
  return static_cast<Modifiers>(static_cast<std::uint8_t>(held) &
                                ~static_cast<std::uint8_t>(dropped));
}

struct Key {
  KeyCode code = KeyCode::kUnknownSequence;
  std::uint8_t byte = 0; // for KeyCode::kByte alone
  Modifiers modifiers = Modifiers::kNone;
  bool operator==(const Key&) const = default;
};

} // namespace dockward
