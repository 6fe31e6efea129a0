#include "services/platform/windows/windows_key_table.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace dockward {

namespace {

using namespace console_keys;

// ---- The tables ----------------------------------------------------------------------------

// A key that types no character: what xterm sends for it alone, and with Shift, Alt or Ctrl
// held the same sequence with xterm's modifier number between head and tail.
struct SpecialKey {
  std::uint16_t virtual_key;
  std::string_view alone;
  std::string_view head;
  std::string_view tail;
};

constexpr auto kSpecialKeys = std::to_array<SpecialKey>({
    {kUp, "\x1b[A", "\x1b[1;", "A"},         {kDown, "\x1b[B", "\x1b[1;", "B"},
    {kRight, "\x1b[C", "\x1b[1;", "C"},      {kLeft, "\x1b[D", "\x1b[1;", "D"},
    {kHome, "\x1b[H", "\x1b[1;", "H"},       {kEnd, "\x1b[F", "\x1b[1;", "F"},
    {kInsert, "\x1b[2~", "\x1b[2;", "~"},    {kDelete, "\x1b[3~", "\x1b[3;", "~"},
    {kPageUp, "\x1b[5~", "\x1b[5;", "~"},    {kPageDown, "\x1b[6~", "\x1b[6;", "~"},
    {kF1, "\x1bOP", "\x1b[1;", "P"},         {kF1 + 1, "\x1bOQ", "\x1b[1;", "Q"},
    {kF1 + 2, "\x1bOR", "\x1b[1;", "R"},     {kF1 + 3, "\x1bOS", "\x1b[1;", "S"},
    {kF1 + 4, "\x1b[15~", "\x1b[15;", "~"},  {kF1 + 5, "\x1b[17~", "\x1b[17;", "~"},
    {kF1 + 6, "\x1b[18~", "\x1b[18;", "~"},  {kF1 + 7, "\x1b[19~", "\x1b[19;", "~"},
    {kF1 + 8, "\x1b[20~", "\x1b[20;", "~"},  {kF1 + 9, "\x1b[21~", "\x1b[21;", "~"},
    {kF1 + 10, "\x1b[23~", "\x1b[23;", "~"}, {kF12, "\x1b[24~", "\x1b[24;", "~"},
});

// Keys whose bytes stand whatever is held with them. A terminal can tell Esc from the start
// of a sequence only by the time that passes after it; the console knows, so Esc goes as the
// line editor's other erase key, Ctrl-U, which no key typed right after it can run into.
// Ctrl-Break is the break key, as Ctrl-C is.
struct FixedKey {
  std::uint16_t virtual_key;
  std::string_view bytes;
};

constexpr std::string_view kEraseLineKey = "\x15";

constexpr auto kFixedKeys = std::to_array<FixedKey>({
    {kEscape, kEraseLineKey},
    {kCancel, "\x03"},
});

// Esc as a character (Ctrl-[ types it too) is Esc. Alt with a character rings the bell, as Esc
// and the character do from a terminal; it goes as Ctrl-G, the bell key itself, for the same
// reason as Esc.
constexpr char16_t kEscapeCharacter = 0x1B;
constexpr std::string_view kBellKey = "\x07";

constexpr char16_t kFirstHighSurrogate = 0xD800;
constexpr char16_t kFirstLowSurrogate = 0xDC00;
constexpr char16_t kLastLowSurrogate = 0xDFFF;

// ---- Building the bytes --------------------------------------------------------------------

bool Holds(const ConsoleKeyEvent& event, std::uint32_t keys) {
  return (event.control_keys & keys) != 0;
}

int ModifierNumber(const ConsoleKeyEvent& event) {
  return 1 + (Holds(event, kShift) ? 1 : 0) + (Holds(event, kLeftAlt | kRightAlt) ? 2 : 0) +
         (Holds(event, kLeftCtrl | kRightCtrl) ? 4 : 0);
}

std::string SpecialKeyBytes(const SpecialKey& key, const ConsoleKeyEvent& event) {
  const int modifiers = ModifierNumber(event);
  if (modifiers == 1) {
    return std::string(key.alone);
  }
  return std::string(key.head) + static_cast<char>('0' + modifiers) + std::string(key.tail);
}

std::string Utf8(char32_t character) {
  std::string bytes;
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (character < 0x80) {
    bytes += byte(character);
  } else if (character < 0x800) {
    bytes += byte(0xC0 | (character >> 6));
    bytes += byte(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    bytes += byte(0xE0 | (character >> 12));
    bytes += byte(0x80 | ((character >> 6) & 0x3F));
    bytes += byte(0x80 | (character & 0x3F));
  } else {
    bytes += byte(0xF0 | (character >> 18));
    bytes += byte(0x80 | ((character >> 12) & 0x3F));
    bytes += byte(0x80 | ((character >> 6) & 0x3F));
    bytes += byte(0x80 | (character & 0x3F));
  }
  return bytes;
}

// AltGr, with which many keyboards type characters such as @ and \, holds Ctrl and Alt both:
// only Alt without Ctrl is Alt.
bool HoldsAltOnly(const ConsoleKeyEvent& event) {
  return Holds(event, kLeftAlt | kRightAlt) && !Holds(event, kLeftCtrl | kRightCtrl);
}

std::string Repeated(const std::string& bytes, int count) {
  std::string repeated;
  for (; count > 0; --count) {
    repeated += bytes;
  }
  return repeated;
}

} // namespace

std::string ConsoleKeyTranslator::BytesOf(const ConsoleKeyEvent& event) {
  // A character typed as Alt and its number on the keypad arrives as Alt is let go.
  const bool typed_on_alt_keypad = event.virtual_key == kAlt && event.character != 0;
  if (!event.key_down && !typed_on_alt_keypad) {
    return {};
  }
  return Repeated(KeyBytes(event), std::max<int>(event.repeat_count, 1));
}

std::string ConsoleKeyTranslator::KeyBytes(const ConsoleKeyEvent& event) {
  const auto special = std::ranges::find(kSpecialKeys, event.virtual_key, &SpecialKey::virtual_key);
  if (special != kSpecialKeys.end()) {
    return SpecialKeyBytes(*special, event);
  }
  const auto fixed = std::ranges::find(kFixedKeys, event.virtual_key, &FixedKey::virtual_key);
  if (fixed != kFixedKeys.end()) {
    return std::string(fixed->bytes);
  }
  const std::optional<char32_t> character = WholeCharacter(event.character);
  if (!character) {
    return {};
  }
  if (*character == kEscapeCharacter) {
    return std::string(kEraseLineKey);
  }
  if (event.key_down && HoldsAltOnly(event)) {
    return std::string(kBellKey);
  }
  return Utf8(*character);
}

// A character beyond the basic plane comes as its two surrogates, one event each.
std::optional<char32_t> ConsoleKeyTranslator::WholeCharacter(char16_t unit) {
  if (unit >= kFirstHighSurrogate && unit < kFirstLowSurrogate) {
    high_surrogate_ = unit;
    return std::nullopt;
  }
  if (unit >= kFirstLowSurrogate && unit <= kLastLowSurrogate) {
    const char16_t high = high_surrogate_;
    high_surrogate_ = 0;
    if (high == 0) {
      return std::nullopt;
    }
    return 0x10000 + ((static_cast<char32_t>(high) - kFirstHighSurrogate) << 10) +
           (static_cast<char32_t>(unit) - kFirstLowSurrogate);
  }
  if (unit == 0) {
    return std::nullopt;
  }
  return unit;
}

} // namespace dockward
