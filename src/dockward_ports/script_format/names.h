#pragma once

// Names between the data file's code page 437 bytes and the UTF-8 of a terminal, a command
// line or JSON.

#include <string>
#include <string_view>

namespace dockward::ports {

// One to one: every byte 1 to 255 as its glyph, and byte 0, which shows as an empty cell,
// as U+0000, so that no two stored names read the same.
std::string NameAsUtf8(std::string_view stored);
// As the console shows it: byte 0 as a blank, every other byte as its glyph, none of them a
// control character.
std::string NameOnScreen(std::string_view stored);
// The characters of a name on a screen; every glyph takes one cell.
std::size_t CharacterCount(std::string_view utf8);

// A name given to be stored: its bytes, or the problem that refuses it.
struct NameReading {
  std::string stored;
  std::string problem;
};

// 1 to 20 characters, each the glyph of a byte that dockward's line editor can store: 32 to 255
// but 127, and the bytes of the control keys that it types as characters.
NameReading ReadNameToStore(std::string_view utf8);

} // namespace dockward::ports
