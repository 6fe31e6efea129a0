// The Windows console's key events, read as the line editor reads them: each event turned into
// bytes by the console's key table and those decoded as a terminal's are.

#include "services/error.h"
#include "services/input/keyboard.h"
#include "services/input/line_edit_rules.h"
#include "services/platform/windows/windows_key_table.h"
#include "support/fake_platform.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string_view>
#include <variant>
#include <vector>

namespace dockward {
namespace {

using namespace console_keys;
using test::FakeTerminal;

// For actions that carry no character; the byte keeps its default, so that it compares equal to
// what ActionOf gives.
constexpr KeyAction Named(EditAction action) {
  return KeyAction{action};
}
// The byte is the code page 437 one and not the Unicode value: é is expected as Char(0x82).
constexpr KeyAction Char(std::uint8_t byte) {
  return KeyAction{EditAction::kType, byte};
}

// Windows numbers its letter keys by the capital's ASCII code, whatever character the key types.
constexpr std::uint16_t kKeyC = 'C';
constexpr std::uint16_t kKeyM = 'M';
constexpr std::uint16_t kKeyQ = 'Q';
constexpr std::uint16_t kKeyX = 'X';
constexpr std::uint16_t kBracketKey = 0xDB;
constexpr std::uint16_t kShiftKey = 0x10;
// Windows reports AltGr as the right Alt with the left Ctrl. The cases need it told apart from Alt
// alone, which rings the bell, and from Ctrl alone, which would turn an arrow into a word move.
constexpr std::uint32_t kAltGr = kRightAlt | kLeftCtrl;

// A key pressed, with what it types and what is held with it.
ConsoleKeyEvent Press(std::uint16_t virtual_key, char16_t character = 0, std::uint32_t held = 0) {
  // In order: the key goes down, once, with its virtual key, its character and the modifiers held.
  // A character of 0 is a key that types nothing, such as an arrow.
  return {true, 1, virtual_key, character, held};
}
// A key that types a character and nothing else.
ConsoleKeyEvent Type(char16_t character) {
  // Virtual key 0 names no key, so the translator has only the character to go by. Halves of a
  // surrogate pair and control letters are given this way.
  return Press(0, character);
}
// A key let go, with nothing held. It normally makes no bytes; the exception tried below is Alt
// let go with a character.
ConsoleKeyEvent Release(std::uint16_t virtual_key, char16_t character = 0) {
  return {false, 1, virtual_key, character, 0};
}

// Runs the events through the whole path: the translator makes bytes of them, the fake terminal
// holds the bytes, the keyboard decodes them into keys, and ActionOf gives what the line editor
// would do.
std::vector<KeyAction> KeysOf(const std::vector<ConsoleKeyEvent>& events) {
  // One translator serves the whole list, because it has to remember the first half of a surrogate
  // pair until the event with the second arrives.
  ConsoleKeyTranslator translator;
  FakeTerminal terminal;
  for (const ConsoleKeyEvent& event : events) {
    // All the bytes are queued before the first key is read, so the keyboard can't rely on a pause
    // to tell a single Esc from the start of a sequence.
    terminal.Type(translator.BytesOf(event));
  }
  Keyboard keyboard(terminal);
  std::vector<KeyAction> keys;
  try {
    while (true) {
      // Any result of NextKey other than a Key makes std::get throw std::bad_variant_access, which
      // the handler below doesn't catch, so the case fails.
      keys.push_back(ActionOf(std::get<Key>(keyboard.NextKey())));
    }
  } catch (const RunError& error) {
    // The loop has no other way out: it ends when the terminal has no more bytes. Any other error
    // number is a real failure and is reported here.
    EXPECT_EQ(error.Number(), errors::kInputPastEnd);
  }
  return keys;
}

struct EventCase {
  std::string_view what;
  std::vector<ConsoleKeyEvent> events;
  // Needn't match the events one for one: a surrogate pair makes one key, a repeat count of 3
  // makes three, and a released key usually makes none.
  std::vector<KeyAction> keys;
};

void PrintTo(const EventCase& c, std::ostream* out) {
  *out << c.what;
}

class WindowsKeyTableTest : public ::testing::TestWithParam<EventCase> {};

// Comparing the whole lists also catches keys too many, such as the tail of a sequence that was
// decoded as typed characters.
TEST_P(WindowsKeyTableTest, TurnsKeyEventsIntoTheKeysOfTheLineEditor) {
  EXPECT_EQ(KeysOf(GetParam().events), GetParam().keys) << GetParam().what;
}

// Some rows guard against bytes running together: Esc, [ and A typed one after another are the
// bytes a terminal sends for the up arrow, yet must stay three keys. The halves 0xD800 and 0xDCE9
// make U+100E9, from 0x10000 + 0xE9. Without the 0x10000 they would come out as U+00E9, é, and
// type 0x82 instead of ringing the bell.
INSTANTIATE_TEST_SUITE_P(
    Events, WindowsKeyTableTest,
    ::testing::Values(
        EventCase{"arrows",
                  {Press(kUp), Press(kDown), Press(kRight), Press(kLeft)},
                  {Named(EditAction::kBell), Named(EditAction::kBell), Named(EditAction::kRight),
                   Named(EditAction::kLeft)}},
        EventCase{"Home End Ins Del PgUp PgDn",
                  {Press(kHome), Press(kEnd), Press(kInsert), Press(kDelete), Press(kPageUp),
                   Press(kPageDown)},
                  {Named(EditAction::kHome), Named(EditAction::kEnd),
                   Named(EditAction::kToggleInsert), Named(EditAction::kDelete),
                   Named(EditAction::kBell), Named(EditAction::kBell)}},
        EventCase{"the cursor keys with either Ctrl",
                  {Press(kLeft, 0, kLeftCtrl), Press(kRight, 0, kRightCtrl),
                   Press(kHome, 0, kLeftCtrl), Press(kEnd, 0, kRightCtrl)},
                  {Named(EditAction::kWordLeft), Named(EditAction::kWordRight),
                   Named(EditAction::kBell), Named(EditAction::kEraseToEnd)}},
        EventCase{
            "Shift with a cursor key is the key alone, with Del it does nothing",
            {Press(kLeft, 0, kShift), Press(kHome, 0, kShift), Press(kDelete, 0, kShift)},
            {Named(EditAction::kLeft), Named(EditAction::kHome), Named(EditAction::kNoEffect)}},
        EventCase{"Ctrl and Shift with a cursor key are Ctrl with it",
                  {Press(kLeft, 0, kLeftCtrl | kShift), Press(kEnd, 0, kRightCtrl | kShift)},
                  {Named(EditAction::kWordLeft), Named(EditAction::kEraseToEnd)}},
        EventCase{"either Alt with an arrow, Home or Del is Alt with that key, not the key alone",
                  {Press(kRight, 0, kRightAlt), Press(kLeft, 0, kRightAlt),
                   Press(kHome, 0, kRightAlt), Press(kEnd, 0, kRightAlt),
                   Press(kDelete, 0, kRightAlt), Press(kInsert, 0, kRightAlt),
                   Press(kHome, 0, kLeftAlt), Press(kDelete, 0, kLeftAlt)},
                  std::vector<KeyAction>(8, Named(EditAction::kBell))},
        EventCase{"AltGr with an arrow is neither the arrow nor Ctrl with it",
                  {Press(kRight, 0, kAltGr), Press(kLeft, 0, kAltGr), Press(kDelete, 0, kAltGr)},
                  std::vector<KeyAction>(3, Named(EditAction::kBell))},
        EventCase{"F1 to F12, alone and with Ctrl",
                  {Press(kF1), Press(kF1 + 1), Press(kF1 + 2), Press(kF1 + 3), Press(kF1 + 4),
                   Press(kF1 + 5), Press(kF1 + 6), Press(kF1 + 7), Press(kF1 + 8), Press(kF1 + 9),
                   Press(kF1 + 10), Press(kF12), Press(kF1, 0, kLeftCtrl),
                   Press(kF12, 0, kLeftCtrl)},
                  std::vector<KeyAction>(14, Named(EditAction::kNoEffect))},
        EventCase{
            "Enter, Backspace and Tab, which type control characters",
            {Press(kReturn, '\r'), Press(kBackspace, '\b'), Press(kTab, '\t')},
            {Named(EditAction::kEnter), Named(EditAction::kBackspace), Named(EditAction::kTab)}},
        EventCase{"Esc with its character, without it, and Ctrl-[",
                  {Press(kEscape, 0x1B), Press(kEscape), Press(kBracketKey, 0x1B, kLeftCtrl)},
                  {Named(EditAction::kEraseLine), Named(EditAction::kEraseLine),
                   Named(EditAction::kEraseLine)}},
        EventCase{"Esc and a letter typed at once are two keys",
                  {Press(kEscape, 0x1B), Type('x'), Press(kEscape, 0x1B), Type('['), Type('A')},
                  {Named(EditAction::kEraseLine), Char('x'), Named(EditAction::kEraseLine),
                   Char('['), Char('A')}},
        EventCase{"control letters",
                  {Type(1), Type(2), Type(5), Type(6), Type(7), Type(8), Type(11), Type(14),
                   Type(18), Type(20), Type(21), Type(26)},
                  {Char(1), Named(EditAction::kWordLeft), Named(EditAction::kEraseToEnd),
                   Named(EditAction::kWordRight), Named(EditAction::kBell),
                   Named(EditAction::kBackspace), Named(EditAction::kHome), Named(EditAction::kEnd),
                   Named(EditAction::kToggleInsert), Named(EditAction::kNoEffect),
                   Named(EditAction::kEraseLine), Char(26)}},
        EventCase{"Ctrl-C and Ctrl-Break",
                  {Press(kKeyC, 3, kLeftCtrl), Press(kCancel, 0, kRightCtrl)},
                  {Named(EditAction::kBreak), Named(EditAction::kBreak)}},
        EventCase{"Alt with a character rings the bell and runs into nothing after it",
                  {Press(kKeyX, 'x', kLeftAlt), Press(kBracketKey, '[', kLeftAlt), Type('A'),
                   Press('O', 'O', kRightAlt), Type('P')},
                  {Named(EditAction::kBell), Named(EditAction::kBell), Char('A'),
                   Named(EditAction::kBell), Char('P')}},
        EventCase{"AltGr types its character, also with Shift and where it holds either Ctrl",
                  {Press(kKeyQ, '@', kAltGr), Press(kBracketKey, '\\', kLeftAlt | kLeftCtrl),
                   Press(kKeyM, u'\u00b5', kAltGr), Press(kBracketKey, '{', kAltGr | kShift),
                   Press(kKeyQ, '@', kRightAlt | kRightCtrl)},
                  {Char('@'), Char('\\'), Char(0xE6), Char('{'), Char('@')}},
        EventCase{
            "characters beyond ASCII as their code page 437 bytes, or the bell",
            {Type(u'\u00e9'), Type(u'\u00f1'), Type(u'\u00df'), Type(u'\u2591'), Type(u'\u20ac')},
            {Char(0x82), Char(0xA4), Char(0xE1), Char(0xB0), Named(EditAction::kBell)}},
        EventCase{"a character beyond the basic plane comes in two halves",
                  {Type(0xD83D), Type(0xDE00), Type('a')},
                  {Named(EditAction::kBell), Char('a')}},
        EventCase{"the lowest low half completes a character too",
                  {Type(0xD83D), Type(0xDC00), Type('a')},
                  {Named(EditAction::kBell), Char('a')}},
        EventCase{"the two halves make a character beyond the basic plane, never one within it",
                  {Type(0xD800), Type(0xDCE9)},
                  {Named(EditAction::kBell)}},
        EventCase{"half a character alone is dropped", {Type(0xDE00), Type('a')}, {Char('a')}},
        EventCase{"released keys and Shift alone make nothing",
                  {Press(kShiftKey, 0, kShift), Press(kKeyX, 'X', kShift), Release(kKeyX, 'X'),
                   Release(kShiftKey)},
                  {Char('X')}},
        EventCase{
            "a key held down repeats",
            {{true, 3, kKeyX, 'x', 0}, {true, 2, kLeft, 0, 0}},
            {Char('x'), Char('x'), Char('x'), Named(EditAction::kLeft), Named(EditAction::kLeft)}},
        EventCase{"a character typed as Alt and its number arrives as Alt is let go",
                  {Release(kAlt, u'\u00e9')},
                  {Char(0x82)}}),
    [](const auto& case_info) {
      // GoogleTest takes only letters, digits and underscores in the name of a case, so the
      // description is stripped: "F1 to F12, alone and with Ctrl" becomes F1toF12aloneandwithCtrl.
      // Names must also be unique within the suite, so two descriptions may not differ in spaces
      // or punctuation alone.
      std::string name;
      for (const char c : case_info.param.what) {
        // Plain ASCII ranges, so that the result doesn't depend on the locale as std::isalnum
        // would.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
          name += c;
        }
      }
      return name;
    });

} // namespace
} // namespace dockward
