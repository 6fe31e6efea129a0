#pragma once

// The rules of the line editor apart from any screen: what each key does to the line being
// typed, its cursor and insert mode.

#include "services/input/keys.h"

#include <cstddef>
#include <string>

namespace dockward {

inline constexpr std::size_t kMaxLineLength = 255;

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

EditResult ApplyKey(LineState& state, Key key);

} // namespace dockward
