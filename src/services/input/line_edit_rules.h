#pragma once

// The rules of the line editor apart from any screen: which action a key with its modifiers
// stands for, and what each action does to the line being typed, its cursor and insert mode.

#include "services/input/keys.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace dockward {

inline constexpr std::size_t kMaxLineLength = 255;

// What the line editor can do. Several keys that do the same thing (Ctrl-Left and Ctrl-B, Esc
// and Ctrl-U) stand for one action.
enum class EditAction : std::uint8_t {
  kType, // types the key's byte like a printable character
  kEnter,
  kLineFeed, // Ctrl-J on the keyboard: switches insert mode off, nothing else
  kBackspace,
  kDelete,
  kLeft,
  kRight,
  kWordLeft,
  kWordRight,
  kHome,
  kEnd,
  kEraseLine,
  kEraseToEnd,
  kTab,
  kToggleInsert,
  kBreak,
  kNoEffect,
  kBell,
};

struct KeyAction {
  EditAction action = EditAction::kNoEffect;
  std::uint8_t byte = 0; // what EditAction::kType types
  bool operator==(const KeyAction&) const = default;
};

struct LineState {
  std::string line;
  std::size_t cursor = 0; // 0 to the line's length
  bool insert = false;
};

enum class EditOutcome {
  kTyping,   // the line goes on
  kFinished, // Enter: the line is complete
  kBreak,    // the break key: the run ends
  kBell,     // the key is refused or sounds the bell; nothing changed
};

struct EditResult {
  EditOutcome outcome = EditOutcome::kTyping;
  // The line is unchanged before this index; its echo must be drawn again from here on.
  std::size_t redraw_from = 0;
  // The line's length before the key, so that the cells the line no longer covers can be
  // blanked.
  std::size_t old_length = 0;
};

// What the key does, by the line editor's table of keys.
KeyAction ActionOf(Key key);

EditResult ApplyAction(LineState& state, KeyAction action);

inline EditResult ApplyKey(LineState& state, Key key) {
  return ApplyAction(state, ActionOf(key));
}

} // namespace dockward
