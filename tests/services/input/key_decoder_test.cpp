/*
 * Checks how the bytes a terminal sends become keys, and what the line editor then does with each
 * key. Most suites queue bytes in a FakeTerminal, read them through Keyboard::NextKey, map every
 * key with ActionOf and compare the whole list of actions. The modifier suite calls DecodeKey
 * directly instead, so it can also check the key code, the modifiers and the number of bytes
 * taken. The timing suite splits the bytes with a pause, because a lone Esc and the start of a
 * sequence look the same until more bytes come or fail to come.
 */
#include "services/error.h"
#include "services/input/key_decoder.h"
#include "services/input/keyboard.h"
#include "services/input/line_edit_rules.h"
#include "support/case_names.h"
#include "support/fake_platform.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dockward {
namespace {

using test::FakeTerminal;

// An expected action that types nothing. The byte is left to KeyAction's default, so an action
// that is compared with this one must carry that same default.
constexpr KeyAction Named(EditAction action) {
  return KeyAction{action};
}
// An expected typed character. The byte is a code page 437 code, not a Unicode one: the UTF-8
// bytes C3 A9 are U+00E9, which is 233, yet the cases expect Char(130), its place in code page
// 437.
constexpr KeyAction Char(std::uint8_t byte) {
  return KeyAction{EditAction::kType, byte};
}

// Every key the terminal's bytes make, as what the line editor does with it, until the
// terminal has nothing more to give.
std::vector<KeyAction> KeysFrom(FakeTerminal& terminal) {
  // The keyboard is new for each call, so no bytes held back from an earlier case can reach this
  // one.
  Keyboard keyboard(terminal);
  std::vector<KeyAction> keys;
  try {
    // The loop has no exit of its own. It ends when NextKey throws at the end of the input, so a
    // keyboard that never reported the end would hang the test.
    while (true) {
      // NextKey returns a variant. If it holds something other than a Key, std::get throws
      // std::bad_variant_access, which the handler below doesn't catch, so the test fails instead
      // of skipping the event.
      keys.push_back(ActionOf(std::get<Key>(keyboard.NextKey())));
    }
  } catch (const RunError& error) {
    // Only the end of the input is an expected way out; a RunError with another number fails the
    // test. This must be EXPECT and not ASSERT, since ASSERT returns without a value and wouldn't
    // compile in a function that returns a vector.
    EXPECT_EQ(error.Number(), errors::kInputPastEnd);
  }
  // The keys read before the error are still returned, so a failed comparison shows how far
  // decoding got.
  return keys;
}

// Queues all the bytes at once, with no pause between them. Cases where the time between bytes
// matters use TypeAfterPause and call KeysFrom themselves.
std::vector<KeyAction> KeysOf(std::string_view typed) {
  FakeTerminal terminal;
  terminal.Type(typed);
  return KeysFrom(terminal);
}

// One run of input bytes and the complete list of actions it must give.
struct SequenceCase {
  std::string_view what;
  // A view made from a plain literal stops at the first zero byte, so input that contains one must
  // give its length, as the case with "\0\x1d\x1f" and 3 does. The view owns nothing; the literals
  // it points to last for the whole program.
  std::string_view typed;
  // In the order typed. The lists are compared whole, so a key too many or too few fails as surely
  // as a wrong one.
  std::vector<KeyAction> keys;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SequenceCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const SequenceCase& c, std::ostream* out) {
  *out << c.what;
}

class KeyDecoderTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(KeyDecoderTest, DecodesBytesIntoKeys) {
  EXPECT_EQ(KeysOf(GetParam().typed), GetParam().keys) << GetParam().what;
}

// Each sequence must end at the right byte, which the letters placed after it prove: in
// "\x1b[1;3Zx" the Z ends the unknown sequence and x is typed, and "\x1bOj" takes just one byte
// after the O, so y is typed. Bad UTF-8 rings once per bad byte, so C0 AF E0 80 gives four bells,
// while the valid three bytes E2 82 AC, which have no glyph, give one. Literals are split after
// some escapes because a hex escape would swallow a following a, b or c as another digit.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyDecoderTest,
    ::testing::Values(
        SequenceCase{"arrows CSI",
                     "\x1b[A\x1b[B\x1b[C\x1b[D",
                     {Named(EditAction::kBell), Named(EditAction::kBell), Named(EditAction::kRight),
                      Named(EditAction::kLeft)}},
        SequenceCase{
            "arrows SS3",
            "\x1bOA\x1bOC\x1bOD",
            {Named(EditAction::kBell), Named(EditAction::kRight), Named(EditAction::kLeft)}},
        SequenceCase{"Home forms",
                     "\x1b[H\x1bOH\x1b[1~\x1b[7~",
                     {Named(EditAction::kHome), Named(EditAction::kHome), Named(EditAction::kHome),
                      Named(EditAction::kHome)}},
        SequenceCase{"End forms",
                     "\x1b[F\x1bOF\x1b[4~\x1b[8~",
                     {Named(EditAction::kEnd), Named(EditAction::kEnd), Named(EditAction::kEnd),
                      Named(EditAction::kEnd)}},
        SequenceCase{"Ins Del PgUp PgDn",
                     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
                     {Named(EditAction::kToggleInsert), Named(EditAction::kDelete),
                      Named(EditAction::kBell), Named(EditAction::kBell)}},
        SequenceCase{"Ctrl-Left and Ctrl-Right of xterm and rxvt",
                     "\x1b[1;5D\x1bOd\x1b[1;5C\x1bOc",
                     {Named(EditAction::kWordLeft), Named(EditAction::kWordLeft),
                      Named(EditAction::kWordRight), Named(EditAction::kWordRight)}},
        SequenceCase{"Ctrl-Home and Ctrl-End of xterm and rxvt",
                     "\x1b[1;5H\x1b[7^\x1b[1;5F\x1b[8^",
                     {Named(EditAction::kBell), Named(EditAction::kBell),
                      Named(EditAction::kEraseToEnd), Named(EditAction::kEraseToEnd)}},
        SequenceCase{"function keys, Linux console F1 and F5 too",
                     "\x1bOP\x1b[11~\x1b[15~\x1b[24~\x1b[[A\x1b[[E",
                     {Named(EditAction::kNoEffect), Named(EditAction::kNoEffect),
                      Named(EditAction::kNoEffect), Named(EditAction::kNoEffect),
                      Named(EditAction::kNoEffect), Named(EditAction::kNoEffect)}},
        SequenceCase{"unknown sequences are swallowed whole",
                     "\x1b[1;3Zx\x1bOjy\x1b[?25$pz",
                     {Named(EditAction::kNoEffect), Char('x'), Named(EditAction::kNoEffect),
                      Char('y'), Named(EditAction::kNoEffect), Char('z')}},
        SequenceCase{"a late cursor position report",
                     "\x1b[24;80Ra",
                     {Named(EditAction::kNoEffect), Char('a')}},
        SequenceCase{"Alt with a letter",
                     "\x1bx\x1bO",
                     {Named(EditAction::kBell), Named(EditAction::kBell)}},
        SequenceCase{"Esc before a control byte",
                     "\x1b\r",
                     {Named(EditAction::kEraseLine), Named(EditAction::kEnter)}},
        SequenceCase{
            "Esc at the end of the input", "a\x1b", {Char('a'), Named(EditAction::kEraseLine)}},
        SequenceCase{
            "control bytes",
            "\x7f\x08\x03\x1c\r\n\t\x15\x05\x12\x14\x07\x0c",
            {Named(EditAction::kBackspace), Named(EditAction::kBackspace),
             Named(EditAction::kBreak), Named(EditAction::kBreak), Named(EditAction::kEnter),
             Named(EditAction::kLineFeed), Named(EditAction::kTab), Named(EditAction::kEraseLine),
             Named(EditAction::kEraseToEnd), Named(EditAction::kToggleInsert),
             Named(EditAction::kNoEffect), Named(EditAction::kBell), Named(EditAction::kBell)}},
        SequenceCase{"control keys that move",
                     "\x02\x06\x0b\x0e",
                     {Named(EditAction::kWordLeft), Named(EditAction::kWordRight),
                      Named(EditAction::kHome), Named(EditAction::kEnd)}},
        SequenceCase{"control bytes typed as characters",
                     "\x01\x04\x0f\x16\x1a",
                     {Char(1), Char(4), Char(15), Char(22), Char(26)}},
        SequenceCase{"control bytes without effect",
                     std::string_view("\0\x1d\x1f", 3),
                     {Named(EditAction::kNoEffect), Named(EditAction::kNoEffect),
                      Named(EditAction::kNoEffect)}},
        SequenceCase{"printable ASCII", " a~", {Char(' '), Char('a'), Char('~')}},
        SequenceCase{
            "UTF-8 with a code page 437 glyph", "\xc3\xa9\xe2\x96\x91", {Char(130), Char(176)}},
        SequenceCase{"UTF-8 without a glyph", "\xe2\x82\xac", {Named(EditAction::kBell)}},
        SequenceCase{"broken UTF-8 keeps the good bytes after it",
                     "\xc3"
                     "a\xff"
                     "b\x80"
                     "c",
                     {Named(EditAction::kBell), Char('a'), Named(EditAction::kBell), Char('b'),
                      Named(EditAction::kBell), Char('c')}},
        SequenceCase{"overlong UTF-8",
                     "\xc0\xaf\xe0\x80",
                     {Named(EditAction::kBell), Named(EditAction::kBell), Named(EditAction::kBell),
                      Named(EditAction::kBell)}}),
    test::NameFromPrintout());

// ---- Keys with modifiers ----------------------------------------------------------------------

constexpr Modifiers kAlone = Modifiers::kNone;
// In the xterm sequences the modifier number is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl, so
// Shift alone is 2. The rxvt cases show it by a final $ or by a small letter after the bracket.
constexpr Modifiers kShift = Modifiers::kShift;
// xterm number 5, which is 1 + 4. The rxvt cases use a final ^, or a small letter after \x1bO.
constexpr Modifiers kCtrl = Modifiers::kCtrl;
// xterm number 3, which is 1 + 2. The rxvt cases put one more Esc in front of the plain sequence.
constexpr Modifiers kAlt = Modifiers::kAlt;
// xterm number 6, which is 1 + 1 + 4; rxvt ends with @ where it can tell this pair apart. The | on
// Modifiers has to work in a constant expression for this line to compile.
constexpr Modifiers kCtrlShift = Modifiers::kCtrl | Modifiers::kShift;

// One sequence with the result expected at both stages: code and modifiers are what DecodeKey must
// report, action is what ActionOf must make of them. A failure therefore shows which stage went
// wrong.
struct ModifiedKeyCase {
  std::string_view what;
  // Must hold exactly one key and nothing after it, because the test compares the decoded length
  // with the size of the whole view.
  std::string_view typed;
  KeyCode code;
  Modifiers modifiers;
  // An EditAction is enough here, without a byte, since none of these keys types a character.
  EditAction action;
};

// Needed for this type separately, as GoogleTest picks the overload by the parameter's type.
void PrintTo(const ModifiedKeyCase& c, std::ostream* out) {
  *out << c.what;
}

class ModifiedKeyTest : public ::testing::TestWithParam<ModifiedKeyCase> {};

// Each sequence is one whole key, with the modifiers it carries, whatever the line editor
// then makes of them.
TEST_P(ModifiedKeyTest, DecodesKeyAndModifiersAndTheLineEditorActs) {
  const ModifiedKeyCase& c = GetParam();
  // The decoder takes unsigned bytes while the literals are char. The span looks at the same
  // memory without copying it, so it is valid as long as the literal is.
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.typed.data()),
                                            c.typed.size());
  // Calls the decoder without a Keyboard or a terminal, so neither waiting nor held-back bytes
  // play a part in these cases.
  const std::optional<DecodedKey> decoded = DecodeKey(bytes, true);
  // Must be ASSERT: the lines below read the optional, which would be undefined if it were empty.
  ASSERT_TRUE(decoded.has_value()) << c.what;
  // Catches a decoder that stops early. For "\x1b\x1b[A" the length must be 4; taking the first
  // Esc as a key by itself would give 1 and leave the rest to be read as another key.
  EXPECT_EQ(decoded->length, c.typed.size()) << c.what;
  // These keys carry zero in the member between code and modifiers. The parentheses keep the
  // commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(decoded->key, (Key{c.code, 0, c.modifiers})) << c.what;
  // Maps the key that was really decoded, not the expected one, so this covers the whole way from
  // bytes to action.
  EXPECT_EQ(ActionOf(decoded->key), Named(c.action)) << c.what;
}

using enum KeyCode;
using Do = EditAction;

// The same number means different things by its place and the final byte: in "\x1b[5~" 5 is Page
// Up, in "\x1b[5D" it is Ctrl with Left, and "\x1b[5;5~" has both, Ctrl with Page Up. In
// "\x1b[1;6D" the D names the key, 1 only fills the first place, and 6 gives Ctrl and Shift. Alt
// rings the bell with every cursor and editing key here, even when Ctrl or Shift is held too.
INSTANTIATE_TEST_SUITE_P(
    CursorAndEditingKeys, ModifiedKeyTest,
    ::testing::Values(
        // Up, Down, Page Up and Page Down ring the bell alone; Ctrl with them does nothing.
        ModifiedKeyCase{"xterm Up", "\x1b[A", kUp, kAlone, Do::kBell},
        ModifiedKeyCase{"xterm Shift Up", "\x1b[1;2A", kUp, kShift, Do::kBell},
        ModifiedKeyCase{"xterm Ctrl Up", "\x1b[1;5A", kUp, kCtrl, Do::kNoEffect},
        ModifiedKeyCase{"xterm Alt Up", "\x1b[1;3A", kUp, kAlt, Do::kBell},
        ModifiedKeyCase{"xterm Ctrl Shift Up", "\x1b[1;6A", kUp, kCtrlShift, Do::kNoEffect},
        ModifiedKeyCase{"application mode Up", "\x1bOA", kUp, kAlone, Do::kBell},
        ModifiedKeyCase{"rxvt Shift Up", "\x1b[a", kUp, kShift, Do::kBell},
        ModifiedKeyCase{"rxvt Ctrl Up", "\x1bOa", kUp, kCtrl, Do::kNoEffect},
        ModifiedKeyCase{"rxvt Alt Up", "\x1b\x1b[A", kUp, kAlt, Do::kBell},
        ModifiedKeyCase{"xterm Down", "\x1b[B", kDown, kAlone, Do::kBell},
        ModifiedKeyCase{"xterm Shift Down", "\x1b[1;2B", kDown, kShift, Do::kBell},
        ModifiedKeyCase{"xterm Ctrl Down", "\x1b[1;5B", kDown, kCtrl, Do::kNoEffect},
        ModifiedKeyCase{"xterm Alt Down", "\x1b[1;3B", kDown, kAlt, Do::kBell},
        ModifiedKeyCase{"xterm Ctrl Shift Down", "\x1b[1;6B", kDown, kCtrlShift, Do::kNoEffect},
        ModifiedKeyCase{"application mode Down", "\x1bOB", kDown, kAlone, Do::kBell},
        ModifiedKeyCase{"rxvt Shift Down", "\x1b[b", kDown, kShift, Do::kBell},
        ModifiedKeyCase{"rxvt Ctrl Down", "\x1bOb", kDown, kCtrl, Do::kNoEffect},
        ModifiedKeyCase{"rxvt Alt Down", "\x1b\x1b[B", kDown, kAlt, Do::kBell},
        ModifiedKeyCase{"xterm Page Up", "\x1b[5~", kPageUp, kAlone, Do::kBell},
        ModifiedKeyCase{"xterm Shift Page Up", "\x1b[5;2~", kPageUp, kShift, Do::kBell},
        ModifiedKeyCase{"xterm Ctrl Page Up", "\x1b[5;5~", kPageUp, kCtrl, Do::kNoEffect},
        ModifiedKeyCase{"xterm Alt Page Up", "\x1b[5;3~", kPageUp, kAlt, Do::kBell},
        ModifiedKeyCase{"xterm Ctrl Shift Page Up", "\x1b[5;6~", kPageUp, kCtrlShift,
                        Do::kNoEffect},
        ModifiedKeyCase{"rxvt Shift Page Up", "\x1b[5$", kPageUp, kShift, Do::kBell},
        ModifiedKeyCase{"rxvt Ctrl Page Up", "\x1b[5^", kPageUp, kCtrl, Do::kNoEffect},
        ModifiedKeyCase{"rxvt Alt Page Up", "\x1b\x1b[5~", kPageUp, kAlt, Do::kBell},
        ModifiedKeyCase{"rxvt Ctrl Shift Page Up", "\x1b[5@", kPageUp, kCtrlShift, Do::kNoEffect},
        ModifiedKeyCase{"xterm Page Down", "\x1b[6~", kPageDown, kAlone, Do::kBell},
        ModifiedKeyCase{"xterm Shift Page Down", "\x1b[6;2~", kPageDown, kShift, Do::kBell},
        ModifiedKeyCase{"xterm Ctrl Page Down", "\x1b[6;5~", kPageDown, kCtrl, Do::kNoEffect},
        ModifiedKeyCase{"xterm Alt Page Down", "\x1b[6;3~", kPageDown, kAlt, Do::kBell},
        ModifiedKeyCase{"xterm Ctrl Shift Page Down", "\x1b[6;6~", kPageDown, kCtrlShift,
                        Do::kNoEffect},
        ModifiedKeyCase{"rxvt Shift Page Down", "\x1b[6$", kPageDown, kShift, Do::kBell},
        ModifiedKeyCase{"rxvt Ctrl Page Down", "\x1b[6^", kPageDown, kCtrl, Do::kNoEffect},
        ModifiedKeyCase{"rxvt Alt Page Down", "\x1b\x1b[6~", kPageDown, kAlt, Do::kBell},
        ModifiedKeyCase{"rxvt Ctrl Shift Page Down", "\x1b[6@", kPageDown, kCtrlShift,
                        Do::kNoEffect},
        // Left and Right move, Ctrl with them moves by words; Shift is dropped first, so
        // Ctrl-Shift moves by words too. rxvt sends Ctrl-Shift as Shift alone.
        ModifiedKeyCase{"xterm Left", "\x1b[D", kLeft, kAlone, Do::kLeft},
        ModifiedKeyCase{"xterm Shift Left", "\x1b[1;2D", kLeft, kShift, Do::kLeft},
        ModifiedKeyCase{"xterm Ctrl Left", "\x1b[1;5D", kLeft, kCtrl, Do::kWordLeft},
        ModifiedKeyCase{"xterm Alt Left", "\x1b[1;3D", kLeft, kAlt, Do::kBell},
        ModifiedKeyCase{"xterm Ctrl Shift Left", "\x1b[1;6D", kLeft, kCtrlShift, Do::kWordLeft},
        ModifiedKeyCase{"application mode Left", "\x1bOD", kLeft, kAlone, Do::kLeft},
        ModifiedKeyCase{"rxvt Shift Left", "\x1b[d", kLeft, kShift, Do::kLeft},
        ModifiedKeyCase{"rxvt Ctrl Left", "\x1bOd", kLeft, kCtrl, Do::kWordLeft},
        ModifiedKeyCase{"rxvt Alt Left", "\x1b\x1b[D", kLeft, kAlt, Do::kBell},
        ModifiedKeyCase{"xterm Right", "\x1b[C", kRight, kAlone, Do::kRight},
        ModifiedKeyCase{"xterm Shift Right", "\x1b[1;2C", kRight, kShift, Do::kRight},
        ModifiedKeyCase{"xterm Ctrl Right", "\x1b[1;5C", kRight, kCtrl, Do::kWordRight},
        ModifiedKeyCase{"xterm Alt Right", "\x1b[1;3C", kRight, kAlt, Do::kBell},
        ModifiedKeyCase{"xterm Ctrl Shift Right", "\x1b[1;6C", kRight, kCtrlShift, Do::kWordRight},
        ModifiedKeyCase{"application mode Right", "\x1bOC", kRight, kAlone, Do::kRight},
        ModifiedKeyCase{"rxvt Shift Right", "\x1b[c", kRight, kShift, Do::kRight},
        ModifiedKeyCase{"rxvt Ctrl Right", "\x1bOc", kRight, kCtrl, Do::kWordRight},
        ModifiedKeyCase{"rxvt Alt Right", "\x1b\x1b[C", kRight, kAlt, Do::kBell},
        // Home and End; Ctrl-Home rings the bell and Ctrl-End erases to the end.
        ModifiedKeyCase{"xterm Home", "\x1b[H", kHome, kAlone, Do::kHome},
        ModifiedKeyCase{"xterm Shift Home", "\x1b[1;2H", kHome, kShift, Do::kHome},
        ModifiedKeyCase{"xterm Ctrl Home", "\x1b[1;5H", kHome, kCtrl, Do::kBell},
        ModifiedKeyCase{"xterm Alt Home", "\x1b[1;3H", kHome, kAlt, Do::kBell},
        ModifiedKeyCase{"xterm Ctrl Shift Home", "\x1b[1;6H", kHome, kCtrlShift, Do::kBell},
        ModifiedKeyCase{"rxvt Home", "\x1b[7~", kHome, kAlone, Do::kHome},
        ModifiedKeyCase{"rxvt Shift Home", "\x1b[7$", kHome, kShift, Do::kHome},
        ModifiedKeyCase{"rxvt Ctrl Home", "\x1b[7^", kHome, kCtrl, Do::kBell},
        ModifiedKeyCase{"rxvt Alt Home", "\x1b\x1b[7~", kHome, kAlt, Do::kBell},
        ModifiedKeyCase{"rxvt Ctrl Shift Home", "\x1b[7@", kHome, kCtrlShift, Do::kBell},
        ModifiedKeyCase{"xterm End", "\x1b[F", kEnd, kAlone, Do::kEnd},
        ModifiedKeyCase{"xterm Shift End", "\x1b[1;2F", kEnd, kShift, Do::kEnd},
        ModifiedKeyCase{"xterm Ctrl End", "\x1b[1;5F", kEnd, kCtrl, Do::kEraseToEnd},
        ModifiedKeyCase{"xterm Alt End", "\x1b[1;3F", kEnd, kAlt, Do::kBell},
        ModifiedKeyCase{"xterm Ctrl Shift End", "\x1b[1;6F", kEnd, kCtrlShift, Do::kEraseToEnd},
        ModifiedKeyCase{"rxvt End", "\x1b[8~", kEnd, kAlone, Do::kEnd},
        ModifiedKeyCase{"rxvt Shift End", "\x1b[8$", kEnd, kShift, Do::kEnd},
        ModifiedKeyCase{"rxvt Ctrl End", "\x1b[8^", kEnd, kCtrl, Do::kEraseToEnd},
        ModifiedKeyCase{"rxvt Alt End", "\x1b\x1b[8~", kEnd, kAlt, Do::kBell},
        ModifiedKeyCase{"rxvt Ctrl Shift End", "\x1b[8@", kEnd, kCtrlShift, Do::kEraseToEnd},
        // Ins and Del do their work alone; Alt with them rings the bell, and Shift or Ctrl
        // with them does nothing.
        ModifiedKeyCase{"xterm Ins", "\x1b[2~", kInsert, kAlone, Do::kToggleInsert},
        ModifiedKeyCase{"xterm Shift Ins", "\x1b[2;2~", kInsert, kShift, Do::kNoEffect},
        ModifiedKeyCase{"xterm Ctrl Ins", "\x1b[2;5~", kInsert, kCtrl, Do::kNoEffect},
        ModifiedKeyCase{"xterm Alt Ins", "\x1b[2;3~", kInsert, kAlt, Do::kBell},
        ModifiedKeyCase{"xterm Ctrl Shift Ins", "\x1b[2;6~", kInsert, kCtrlShift, Do::kNoEffect},
        ModifiedKeyCase{"rxvt Shift Ins", "\x1b[2$", kInsert, kShift, Do::kNoEffect},
        ModifiedKeyCase{"rxvt Ctrl Ins", "\x1b[2^", kInsert, kCtrl, Do::kNoEffect},
        ModifiedKeyCase{"rxvt Alt Ins", "\x1b\x1b[2~", kInsert, kAlt, Do::kBell},
        ModifiedKeyCase{"rxvt Ctrl Shift Ins", "\x1b[2@", kInsert, kCtrlShift, Do::kNoEffect},
        ModifiedKeyCase{"xterm Del", "\x1b[3~", kDelete, kAlone, Do::kDelete},
        ModifiedKeyCase{"xterm Shift Del", "\x1b[3;2~", kDelete, kShift, Do::kNoEffect},
        ModifiedKeyCase{"xterm Ctrl Del", "\x1b[3;5~", kDelete, kCtrl, Do::kNoEffect},
        ModifiedKeyCase{"xterm Alt Del", "\x1b[3;3~", kDelete, kAlt, Do::kBell},
        ModifiedKeyCase{"xterm Ctrl Shift Del", "\x1b[3;6~", kDelete, kCtrlShift, Do::kNoEffect},
        ModifiedKeyCase{"rxvt Shift Del", "\x1b[3$", kDelete, kShift, Do::kNoEffect},
        ModifiedKeyCase{"rxvt Ctrl Del", "\x1b[3^", kDelete, kCtrl, Do::kNoEffect},
        ModifiedKeyCase{"rxvt Alt Del", "\x1b\x1b[3~", kDelete, kAlt, Do::kBell},
        ModifiedKeyCase{"rxvt Ctrl Shift Del", "\x1b[3@", kDelete, kCtrlShift, Do::kNoEffect},
        // Alt with Ctrl too, and the older forms of the modifier number.
        ModifiedKeyCase{"xterm Ctrl Alt Left", "\x1b[1;7D", kLeft, kCtrl | kAlt, Do::kBell},
        ModifiedKeyCase{"xterm Alt Shift Home", "\x1b[1;4H", kHome, kAlt | kShift, Do::kBell},
        ModifiedKeyCase{"old xterm Ctrl Left", "\x1b[5D", kLeft, kCtrl, Do::kWordLeft},
        ModifiedKeyCase{"application mode Ctrl Right", "\x1bO5C", kRight, kCtrl, Do::kWordRight},
        // The function keys do nothing, whatever is held with them.
        ModifiedKeyCase{"xterm Shift F1", "\x1b[1;2P", kF1, kShift, Do::kNoEffect},
        ModifiedKeyCase{"xterm Alt F5", "\x1b[15;3~", kF5, kAlt, Do::kNoEffect},
        ModifiedKeyCase{"rxvt Ctrl F12", "\x1b[24^", kF12, kCtrl, Do::kNoEffect}),
    test::NameFromPrintout());

// Input that comes in two parts, with the pause between them deciding whether they belong to one
// key.
struct TimingCase {
  std::string_view what;
  std::string_view first;
  std::string_view after_pause;
  // In milliseconds. The cases join parts that are 20 or 30 apart and take an Esc as a lone key
  // after 200, so they leave the exact limit open between those values.
  int pause_ms;
  // The actions from both parts together, in order.
  std::vector<KeyAction> keys;
};

void PrintTo(const TimingCase& c, std::ostream* out) {
  *out << c.what;
}

// Kept apart from KeyDecoderTest because its parameter carries a pause as well as bytes.
class KeyTimingTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(KeyTimingTest, TellsLoneEscFromSplitSequence) {
  FakeTerminal terminal;
  terminal.Type(GetParam().first);
  // Both parts are queued before KeysFrom creates its Keyboard, so the pause has to be met by the
  // keyboard's own waiting while it reads.
  terminal.TypeAfterPause(GetParam().after_pause, GetParam().pause_ms);
  EXPECT_EQ(KeysFrom(terminal), GetParam().keys) << GetParam().what;
}

// The first and fourth cases send the same bytes and differ only in the pause: after 20 ms Esc and
// "[D" are one Left key, after 200 ms Esc erases the line and [ and D are typed as characters. The
// split UTF-8 case shows that an unfinished character is waited for as well. The last case shows
// that a long pause after a complete key neither changes it nor ends the input.
INSTANTIATE_TEST_SUITE_P(
    Pauses, KeyTimingTest,
    ::testing::Values(
        TimingCase{"sequence split after Esc", "\x1b", "[D", 20, {Named(EditAction::kLeft)}},
        TimingCase{"sequence split after its introducer",
                   "\x1b[1;",
                   "5C",
                   30,
                   {Named(EditAction::kWordRight)}},
        TimingCase{"UTF-8 split", "\xc3", "\xa9", 30, {Char(130)}},
        TimingCase{"lone Esc, then keys",
                   "\x1b",
                   "[D",
                   200,
                   {Named(EditAction::kEraseLine), Char('['), Char('D')}},
        TimingCase{"a person's pause between keys", "a", "b", 5000, {Char('a'), Char('b')}}),
    test::NameFromPrintout());

} // namespace
} // namespace dockward
