#pragma once

// The bytes of a printed text that act on the console instead of showing their glyph, and the
// escape byte that begins the sequences sent to a terminal and back from it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace dockward {

// In a printed text the escape byte is a glyph like any other: a text from the data file can
// never start a sequence of its own.
inline constexpr std::uint8_t kEscape = 27;

enum class ControlByte : std::uint8_t {
  kBell = 7,
  kTab = 9, // blanks up to the next of the columns 9, 17, 25, ...
  kLineFeed = 10,
  kHome = 11, // column 1 of row 1
  kClearTextArea = 12,
  kCarriageReturn = 13,
  kCursorRight = 28,
  kCursorLeft = 29,
  kCursorUp = 30,
  kCursorDown = 31,
};

inline constexpr std::array<ControlByte, 10> kControlBytes = {
    ControlByte::kBell,        ControlByte::kTab,           ControlByte::kLineFeed,
    ControlByte::kHome,        ControlByte::kClearTextArea, ControlByte::kCarriageReturn,
    ControlByte::kCursorRight, ControlByte::kCursorLeft,    ControlByte::kCursorUp,
    ControlByte::kCursorDown,
};

// The control that byte is; nothing for a byte that shows its glyph, 0 and 8 included.
constexpr std::optional<ControlByte> ControlByteOf(std::uint8_t byte) {
  const auto control = std::ranges::find(kControlBytes, static_cast<ControlByte>(byte));
  return control != kControlBytes.end() ? std::optional(*control) : std::nullopt;
}

constexpr bool IsLineEnd(ControlByte control) {
  return control == ControlByte::kLineFeed || control == ControlByte::kCarriageReturn;
}

} // namespace dockward
