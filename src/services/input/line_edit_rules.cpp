#include "services/input/line_edit_rules.h"

#include <algorithm>
#include <array>

namespace dockward {

namespace {

// ---- The table of keys ---------------------------------------------------------------------

struct KeyBinding {
  Key key;
  EditAction action;
};

constexpr Key Byte(std::uint8_t byte) {
  return Key{KeyCode::kByte, byte};
}

constexpr Key Pressed(KeyCode code, Modifiers modifiers = Modifiers::kNone) {
  return Key{code, 0, modifiers};
}

// Each key with what it does. A byte not named here is typed like a printable character; any
// other key does nothing.
constexpr auto kKeyBindings = std::to_array<KeyBinding>({
    {Byte(0), EditAction::kNoEffect},      // Ctrl-@, Ctrl-Space
    {Byte(1), EditAction::kType},          // Ctrl-A
    {Byte(2), EditAction::kWordLeft},      // Ctrl-B
    {Byte(3), EditAction::kBreak},         // Ctrl-C
    {Byte(4), EditAction::kType},          // Ctrl-D
    {Byte(5), EditAction::kEraseToEnd},    // Ctrl-E
    {Byte(6), EditAction::kWordRight},     // Ctrl-F
    {Byte(7), EditAction::kBell},          // Ctrl-G
    {Byte(8), EditAction::kBackspace},     // Ctrl-H
    {Byte(9), EditAction::kTab},           // Ctrl-I
    {Byte(10), EditAction::kLineFeed},     // Ctrl-J
    {Byte(11), EditAction::kHome},         // Ctrl-K
    {Byte(12), EditAction::kBell},         // Ctrl-L
    {Byte(13), EditAction::kEnter},        // Ctrl-M
    {Byte(14), EditAction::kEnd},          // Ctrl-N
    {Byte(15), EditAction::kType},         // Ctrl-O
    {Byte(16), EditAction::kType},         // Ctrl-P
    {Byte(17), EditAction::kType},         // Ctrl-Q
    {Byte(18), EditAction::kToggleInsert}, // Ctrl-R
    {Byte(19), EditAction::kType},         // Ctrl-S
    {Byte(20), EditAction::kNoEffect},     // Ctrl-T
    {Byte(21), EditAction::kEraseLine},    // Ctrl-U
    {Byte(22), EditAction::kType},         // Ctrl-V
    {Byte(23), EditAction::kType},         // Ctrl-W
    {Byte(24), EditAction::kType},         // Ctrl-X
    {Byte(25), EditAction::kType},         // Ctrl-Y
    {Byte(26), EditAction::kType},         // Ctrl-Z
    {Byte(27), EditAction::kEraseLine},    // Esc
    {Byte(28), EditAction::kBreak},        // Ctrl-\, the break key of a terminal
    {Byte(29), EditAction::kNoEffect},     // Ctrl-]
    {Byte(30), EditAction::kNoEffect},     // Ctrl-^
    {Byte(31), EditAction::kNoEffect},     // Ctrl-_
    {Byte(127), EditAction::kBackspace},   // the Backspace key of most terminals
    {Pressed(KeyCode::kUp), EditAction::kBell},
    {Pressed(KeyCode::kDown), EditAction::kBell},
    {Pressed(KeyCode::kLeft), EditAction::kLeft},
    {Pressed(KeyCode::kRight), EditAction::kRight},
    {Pressed(KeyCode::kLeft, Modifiers::kCtrl), EditAction::kWordLeft},
    {Pressed(KeyCode::kRight, Modifiers::kCtrl), EditAction::kWordRight},
    {Pressed(KeyCode::kHome), EditAction::kHome},
    {Pressed(KeyCode::kEnd), EditAction::kEnd},
    {Pressed(KeyCode::kHome, Modifiers::kCtrl), EditAction::kBell},
    {Pressed(KeyCode::kEnd, Modifiers::kCtrl), EditAction::kEraseToEnd},
    {Pressed(KeyCode::kPageUp), EditAction::kBell},
    {Pressed(KeyCode::kPageDown), EditAction::kBell},
    {Pressed(KeyCode::kInsert), EditAction::kToggleInsert},
    {Pressed(KeyCode::kDelete), EditAction::kDelete},
    {Pressed(KeyCode::kUntypable), EditAction::kBell},
});

constexpr std::array kCursorKeys{
    KeyCode::kUp,   KeyCode::kDown, KeyCode::kLeft,   KeyCode::kRight,
    KeyCode::kHome, KeyCode::kEnd,  KeyCode::kPageUp, KeyCode::kPageDown,
};

constexpr std::array kEditingKeys{KeyCode::kInsert, KeyCode::kDelete};

bool IsCursorKey(KeyCode code) {
  return std::ranges::find(kCursorKeys, code) != kCursorKeys.end();
}

bool IsEditingKey(KeyCode code) {
  return std::ranges::find(kEditingKeys, code) != kEditingKeys.end();
}

// Shift with a cursor key is the key alone, as a PC keyboard gives it.
Key KeyAsBound(Key key) {
  if (IsCursorKey(key.code)) {
    key.modifiers = Without(key.modifiers, Modifiers::kShift);
  }
  return key;
}

// Alt with a cursor key, an editing key or a character rings the bell, whatever else is held.
bool RingsWithAlt(const Key& key) {
  return Holds(key.modifiers, Modifiers::kAlt) &&
         (IsCursorKey(key.code) || IsEditingKey(key.code) || key.code == KeyCode::kByte);
}

// ---- Editing -------------------------------------------------------------------------------

constexpr std::size_t kTabWidth = 8;
constexpr char kBlank = ' ';

// Moving away from the place of insertion, erasing, or ending the line ends insert mode;
// typing and deleting keep it.
constexpr std::array kInsertEndingActions{
    EditAction::kEnter,     EditAction::kLineFeed,   EditAction::kLeft, EditAction::kRight,
    EditAction::kWordLeft,  EditAction::kWordRight,  EditAction::kHome, EditAction::kEnd,
    EditAction::kEraseLine, EditAction::kEraseToEnd,
};

bool IsWordByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsWordStart(const std::string& line, std::size_t index) {
  return IsWordByte(line[index]) && (index == 0 || !IsWordByte(line[index - 1]));
}

// Types count copies of byte the way a typed character goes in: inserted before the cursor
// in insert mode, otherwise over the characters under the cursor and appended beyond the end.
// The whole key is refused when the line would grow past its limit.
EditOutcome TypeBytes(LineState& state, std::size_t count, char byte) {
  const std::size_t length = state.line.size();
  const std::size_t grown = state.insert ? length + count : std::max(length, state.cursor + count);
  if (grown > kMaxLineLength) {
    return EditOutcome::kBell;
  }
  if (state.insert) {
    state.line.insert(state.cursor, count, byte);
  } else {
    state.line.replace(state.cursor, std::min(count, length - state.cursor), count, byte);
  }
  state.cursor += count;
  return EditOutcome::kTyping;
}

void DeleteBeforeCursor(LineState& state) {
  if (state.cursor == 0) {
    // At the start of the line Backspace takes the character under the cursor instead.
    state.line.erase(0, 1);
    return;
  }
  --state.cursor;
  state.line.erase(state.cursor, 1);
}

// Where no word begins before the cursor, the cursor stays.
std::size_t StartOfWordBefore(const std::string& line, std::size_t cursor) {
  for (std::size_t index = cursor; index-- > 0;) {
    if (IsWordStart(line, index)) {
      return index;
    }
  }
  return cursor;
}

std::size_t StartOfWordAfter(const std::string& line, std::size_t cursor) {
  for (std::size_t index = cursor + 1; index < line.size(); ++index) {
    if (IsWordStart(line, index)) {
      return index;
    }
  }
  return line.size();
}

EditOutcome Edit(LineState& state, KeyAction key_action) {
  switch (key_action.action) {
  case EditAction::kType:
    return TypeBytes(state, 1, static_cast<char>(key_action.byte));
  case EditAction::kEnter:
    return EditOutcome::kFinished;
  case EditAction::kBackspace:
    DeleteBeforeCursor(state);
    break;
  case EditAction::kDelete:
    state.line.erase(state.cursor, 1);
    break;
  case EditAction::kLeft:
    if (state.cursor > 0) {
      --state.cursor;
    }
    break;
  case EditAction::kRight:
    if (state.cursor == state.line.size()) {
      return TypeBytes(state, 1, kBlank);
    }
    ++state.cursor;
    break;
  case EditAction::kWordLeft:
    state.cursor = StartOfWordBefore(state.line, state.cursor);
    break;
  case EditAction::kWordRight:
    state.cursor = StartOfWordAfter(state.line, state.cursor);
    break;
  case EditAction::kHome:
    state.cursor = 0;
    break;
  case EditAction::kEnd:
    state.cursor = state.line.size();
    break;
  case EditAction::kEraseLine:
    state.line.clear();
    state.cursor = 0;
    break;
  case EditAction::kEraseToEnd:
    state.line.resize(state.cursor);
    break;
  case EditAction::kTab:
    return TypeBytes(state, kTabWidth - state.cursor % kTabWidth, kBlank);
  case EditAction::kToggleInsert:
    state.insert = !state.insert;
    break;
  case EditAction::kBreak:
    return EditOutcome::kBreak;
  case EditAction::kBell:
    return EditOutcome::kBell;
  case EditAction::kLineFeed:
  case EditAction::kNoEffect:
    break;
  }
  return EditOutcome::kTyping;
}

} // namespace

KeyAction ActionOf(Key key) {
  key = KeyAsBound(key);
  if (RingsWithAlt(key)) {
    return {EditAction::kBell};
  }
  const auto bound = std::ranges::find(kKeyBindings, key, &KeyBinding::key);
  if (bound != kKeyBindings.end()) {
    return {bound->action, bound->action == EditAction::kType ? key.byte : std::uint8_t{0}};
  }
  if (key.code == KeyCode::kByte && key.modifiers == Modifiers::kNone) {
    return {EditAction::kType, key.byte};
  }
  return {EditAction::kNoEffect};
}

EditResult ApplyAction(LineState& state, KeyAction action) {
  const std::string before = state.line;
  const EditOutcome outcome = Edit(state, action);
  if (outcome != EditOutcome::kBell &&
      std::ranges::find(kInsertEndingActions, action.action) != kInsertEndingActions.end()) {
    state.insert = false;
  }
  const auto unchanged = std::ranges::mismatch(before, state.line);
  return {outcome, static_cast<std::size_t>(unchanged.in1 - before.begin()), before.size()};
}

} // namespace dockward
