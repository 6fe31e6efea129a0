#include "services/input/line_edit_rules.h"

#include <algorithm>
#include <array>

namespace dockward {

namespace {

constexpr std::size_t kTabWidth = 8;
constexpr char kBlank = ' ';

// Moving away from the place of insertion, erasing, or ending the line ends insert mode;
// typing and deleting keep it.
constexpr std::array kInsertEndingKeys{
    KeyName::kEnter,     KeyName::kLineFeed,   KeyName::kLeft, KeyName::kRight,
    KeyName::kWordLeft,  KeyName::kWordRight,  KeyName::kHome, KeyName::kEnd,
    KeyName::kEraseLine, KeyName::kEraseToEnd,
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

EditOutcome Edit(LineState& state, Key key) {
  switch (key.name) {
  case KeyName::kCharacter:
    return TypeBytes(state, 1, static_cast<char>(key.byte));
  case KeyName::kEnter:
    return EditOutcome::kFinished;
  case KeyName::kBackspace:
    DeleteBeforeCursor(state);
    break;
  case KeyName::kDelete:
    state.line.erase(state.cursor, 1);
    break;
  case KeyName::kLeft:
    if (state.cursor > 0) {
      --state.cursor;
    }
    break;
  case KeyName::kRight:
    if (state.cursor == state.line.size()) {
      return TypeBytes(state, 1, kBlank);
    }
    ++state.cursor;
    break;
  case KeyName::kWordLeft:
    state.cursor = StartOfWordBefore(state.line, state.cursor);
    break;
  case KeyName::kWordRight:
    state.cursor = StartOfWordAfter(state.line, state.cursor);
    break;
  case KeyName::kHome:
    state.cursor = 0;
    break;
  case KeyName::kEnd:
    state.cursor = state.line.size();
    break;
  case KeyName::kEraseLine:
    state.line.clear();
    state.cursor = 0;
    break;
  case KeyName::kEraseToEnd:
    state.line.resize(state.cursor);
    break;
  case KeyName::kTab:
    return TypeBytes(state, kTabWidth - state.cursor % kTabWidth, kBlank);
  case KeyName::kToggleInsert:
    state.insert = !state.insert;
    break;
  case KeyName::kBreak:
    return EditOutcome::kBreak;
  case KeyName::kBell:
    return EditOutcome::kBell;
  case KeyName::kLineFeed:
  case KeyName::kNoEffect:
  case KeyName::kResumed:
  case KeyName::kResized:
    break;
  }
  return EditOutcome::kTyping;
}

} // namespace

EditResult ApplyKey(LineState& state, Key key) {
  const std::string before = state.line;
  const EditOutcome outcome = Edit(state, key);
  if (outcome != EditOutcome::kBell &&
      std::ranges::find(kInsertEndingKeys, key.name) != kInsertEndingKeys.end()) {
    state.insert = false;
  }
  const auto unchanged = std::ranges::mismatch(before, state.line);
  return {outcome, static_cast<std::size_t>(unchanged.in1 - before.begin()), before.size()};
}

} // namespace dockward
