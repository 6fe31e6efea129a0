#pragma once

// The Windows console's key events as the bytes that a terminal sends for the same keys, so
// that one key decoder serves both. The numbers are the console's own (virtual-key codes,
// control-key states), written out here so that the table is pure data, built and tested on
// every machine.

#include <cstdint>
#include <optional>
#include <string>

namespace dockward {

// What ReadConsoleInputW reports for a key.
struct ConsoleKeyEvent {
  bool key_down = true;
  std::uint16_t repeat_count = 1;
  std::uint16_t virtual_key = 0;
  char16_t character = 0;
  std::uint32_t control_keys = 0;
};

namespace console_keys {
// Virtual-key codes.
inline constexpr std::uint16_t kCancel = 0x03; // Ctrl-Break
inline constexpr std::uint16_t kBackspace = 0x08;
inline constexpr std::uint16_t kTab = 0x09;
inline constexpr std::uint16_t kReturn = 0x0D;
inline constexpr std::uint16_t kAlt = 0x12;
inline constexpr std::uint16_t kEscape = 0x1B;
inline constexpr std::uint16_t kPageUp = 0x21;
inline constexpr std::uint16_t kPageDown = 0x22;
inline constexpr std::uint16_t kEnd = 0x23;
inline constexpr std::uint16_t kHome = 0x24;
inline constexpr std::uint16_t kLeft = 0x25;
inline constexpr std::uint16_t kUp = 0x26;
inline constexpr std::uint16_t kRight = 0x27;
inline constexpr std::uint16_t kDown = 0x28;
inline constexpr std::uint16_t kInsert = 0x2D;
inline constexpr std::uint16_t kDelete = 0x2E;
inline constexpr std::uint16_t kF1 = 0x70;
inline constexpr std::uint16_t kF12 = 0x7B;

// Control-key states.
inline constexpr std::uint32_t kRightAlt = 0x0001;
inline constexpr std::uint32_t kLeftAlt = 0x0002;
inline constexpr std::uint32_t kRightCtrl = 0x0004;
inline constexpr std::uint32_t kLeftCtrl = 0x0008;
inline constexpr std::uint32_t kShift = 0x0010;
} // namespace console_keys

// Turns key events into terminal bytes, one event at a time; a character outside the basic
// plane comes as two events, one for each half of its surrogate pair.
class ConsoleKeyTranslator {
public:
  // The bytes of the key, repeated as often as the event says; nothing for a released key
  // or a key that makes nothing by itself, such as Shift.
  std::string BytesOf(const ConsoleKeyEvent& event);

private:
  std::string KeyBytes(const ConsoleKeyEvent& event);
  std::optional<char32_t> WholeCharacter(char16_t unit);

  char16_t high_surrogate_ = 0;
};

} // namespace dockward
