/*
 * Feeds raw terminal bytes through a Keyboard and compares the keys that come out. A FakeTerminal
 * holds the bytes, and KeysFrom calls NextKey until the empty terminal raises kInputPastEnd, so a
 * byte that is lost or decoded twice shows up as a difference in the list. One table gives its
 * bytes in one go; the other splits them with a pause, because only time tells a lone Esc from the
 * start of a sequence.
 */
#include "services/error.h"
#include "services/input/key_decoder.h"
#include "services/input/keyboard.h"
#include "support/case_names.h"
#include "support/fake_platform.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace dockward {
namespace {

using test::FakeTerminal;

constexpr Key Named(KeyName name) {
  return Key{name, 0};
}
// The byte is a code page 437 code, not a Unicode value: é arrives as C3 A9 and is expected as
// 130, not as 233.
constexpr Key Char(std::uint8_t byte) {
  return Key{KeyName::kCharacter, byte};
}

// Every key the terminal's bytes make, read as the line editor reads them, until the
// terminal has nothing more to give.
std::vector<Key> KeysFrom(FakeTerminal& terminal) {
  // One Keyboard serves the whole input, so whatever it holds back between two keys is still there
  // for the next call.
  Keyboard keyboard(terminal);
  std::vector<Key> keys;
  // The loop has no other way out than the error at the end of the input. A different error number
  // fails the test, but the keys gathered so far are still returned and compared.
  try {
    while (true) {
      keys.push_back(keyboard.NextKey());
    }
  } catch (const RunError& error) {
    EXPECT_EQ(error.Number(), errors::kInputPastEnd);
  }
  return keys;
}

// The bytes are typed without a pause, so an Esc here is joined with what follows it wherever the
// two make a sequence.
std::vector<Key> KeysOf(std::string_view typed) {
  FakeTerminal terminal;
  terminal.Type(typed);
  return KeysFrom(terminal);
}

struct SequenceCase {
  std::string_view what;
  std::string_view typed;
  std::vector<Key> keys;
};

// GoogleTest finds this by the type of its argument and prints a case as its label instead of its
// raw bytes.
void PrintTo(const SequenceCase& c, std::ostream* out) {
  *out << c.what;
}

class KeyDecoderTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(KeyDecoderTest, DecodesBytesIntoKeys) {
  EXPECT_EQ(KeysOf(GetParam().typed), GetParam().keys) << GetParam().what;
}

// An unknown sequence must be consumed up to its final byte: 1b [ 2 4 ; 8 0 R gives one kNoEffect,
// and the a after it is a key again. An Esc that starts nothing, before a control byte or at the
// end, erases the line. Broken UTF-8 rings once for each bad byte, so C0 AF E0 80 gives four
// bells, while a good byte after a bad one is kept. The literals there are split so that a, b and
// c aren't read as hex digits, and the zero byte needs an explicit length.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyDecoderTest,
    ::testing::Values(
        SequenceCase{"arrows CSI",
                     "\x1b[A\x1b[B\x1b[C\x1b[D",
                     {Named(KeyName::kBell), Named(KeyName::kBell), Named(KeyName::kRight),
                      Named(KeyName::kLeft)}},
        SequenceCase{"arrows SS3",
                     "\x1bOA\x1bOC\x1bOD",
                     {Named(KeyName::kBell), Named(KeyName::kRight), Named(KeyName::kLeft)}},
        SequenceCase{"Home forms",
                     "\x1b[H\x1bOH\x1b[1~\x1b[7~",
                     {Named(KeyName::kHome), Named(KeyName::kHome), Named(KeyName::kHome),
                      Named(KeyName::kHome)}},
        SequenceCase{"End forms",
                     "\x1b[F\x1bOF\x1b[4~\x1b[8~",
                     {Named(KeyName::kEnd), Named(KeyName::kEnd), Named(KeyName::kEnd),
                      Named(KeyName::kEnd)}},
        SequenceCase{"Ins Del PgUp PgDn",
                     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
                     {Named(KeyName::kToggleInsert), Named(KeyName::kDelete), Named(KeyName::kBell),
                      Named(KeyName::kBell)}},
        SequenceCase{"Ctrl-Left and Ctrl-Right of xterm and rxvt",
                     "\x1b[1;5D\x1bOd\x1b[1;5C\x1bOc",
                     {Named(KeyName::kWordLeft), Named(KeyName::kWordLeft),
                      Named(KeyName::kWordRight), Named(KeyName::kWordRight)}},
        SequenceCase{"Ctrl-Home and Ctrl-End of xterm and rxvt",
                     "\x1b[1;5H\x1b[7^\x1b[1;5F\x1b[8^",
                     {Named(KeyName::kBell), Named(KeyName::kBell), Named(KeyName::kEraseToEnd),
                      Named(KeyName::kEraseToEnd)}},
        SequenceCase{"function keys, Linux console F1 and F5 too",
                     "\x1bOP\x1b[11~\x1b[15~\x1b[24~\x1b[[A\x1b[[E",
                     {Named(KeyName::kNoEffect), Named(KeyName::kNoEffect),
                      Named(KeyName::kNoEffect), Named(KeyName::kNoEffect),
                      Named(KeyName::kNoEffect), Named(KeyName::kNoEffect)}},
        SequenceCase{"unknown sequences are swallowed whole",
                     "\x1b[1;3Dx\x1bOjy\x1b[?25$pz",
                     {Named(KeyName::kNoEffect), Char('x'), Named(KeyName::kNoEffect), Char('y'),
                      Named(KeyName::kNoEffect), Char('z')}},
        SequenceCase{"a late cursor position report",
                     "\x1b[24;80Ra",
                     {Named(KeyName::kNoEffect), Char('a')}},
        SequenceCase{
            "Alt with a letter", "\x1bx\x1bO", {Named(KeyName::kBell), Named(KeyName::kBell)}},
        SequenceCase{"Esc before a control byte",
                     "\x1b\r",
                     {Named(KeyName::kEraseLine), Named(KeyName::kEnter)}},
        SequenceCase{
            "Esc at the end of the input", "a\x1b", {Char('a'), Named(KeyName::kEraseLine)}},
        SequenceCase{"control bytes",
                     "\x7f\x08\x03\x1c\r\n\t\x15\x05\x12\x14\x07\x0c",
                     {Named(KeyName::kBackspace), Named(KeyName::kBackspace),
                      Named(KeyName::kBreak), Named(KeyName::kBreak), Named(KeyName::kEnter),
                      Named(KeyName::kLineFeed), Named(KeyName::kTab), Named(KeyName::kEraseLine),
                      Named(KeyName::kEraseToEnd), Named(KeyName::kToggleInsert),
                      Named(KeyName::kNoEffect), Named(KeyName::kBell), Named(KeyName::kBell)}},
        SequenceCase{"control keys that move",
                     "\x02\x06\x0b\x0e",
                     {Named(KeyName::kWordLeft), Named(KeyName::kWordRight), Named(KeyName::kHome),
                      Named(KeyName::kEnd)}},
        SequenceCase{"control bytes typed as characters",
                     "\x01\x04\x0f\x16\x1a",
                     {Char(1), Char(4), Char(15), Char(22), Char(26)}},
        SequenceCase{
            "control bytes without effect",
            std::string_view("\0\x1d\x1f", 3),
            {Named(KeyName::kNoEffect), Named(KeyName::kNoEffect), Named(KeyName::kNoEffect)}},
        SequenceCase{"printable ASCII", " a~", {Char(' '), Char('a'), Char('~')}},
        SequenceCase{
            "UTF-8 with a code page 437 glyph", "\xc3\xa9\xe2\x96\x91", {Char(130), Char(176)}},
        SequenceCase{"UTF-8 without a glyph", "\xe2\x82\xac", {Named(KeyName::kBell)}},
        SequenceCase{"broken UTF-8 keeps the good bytes after it",
                     "\xc3"
                     "a\xff"
                     "b\x80"
                     "c",
                     {Named(KeyName::kBell), Char('a'), Named(KeyName::kBell), Char('b'),
                      Named(KeyName::kBell), Char('c')}},
        SequenceCase{"overlong UTF-8",
                     "\xc0\xaf\xe0\x80",
                     {Named(KeyName::kBell), Named(KeyName::kBell), Named(KeyName::kBell),
                      Named(KeyName::kBell)}}),
    test::NameFromPrintout());

// The bytes of first are there at once; those of after_pause follow pause_ms milliseconds later.
struct TimingCase {
  std::string_view what;
  std::string_view first;
  std::string_view after_pause;
  int pause_ms;
  std::vector<Key> keys;
};

void PrintTo(const TimingCase& c, std::ostream* out) {
  *out << c.what;
}

class KeyTimingTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(KeyTimingTest, TellsLoneEscFromSplitSequence) {
  FakeTerminal terminal;
  terminal.Type(GetParam().first);
  terminal.TypeAfterPause(GetParam().after_pause, GetParam().pause_ms);
  EXPECT_EQ(KeysFrom(terminal), GetParam().keys) << GetParam().what;
}

// After 20 or 30 ms the rest still joins what came before, whether an Esc sequence or a UTF-8
// character. After 200 ms the Esc stands alone and erases the line, and the [ and D that follow
// are plain characters. The limit must lie between these pauses; the cases don't fix it more
// closely. Between a and b even 5000 ms change nothing, since a is complete by itself.
INSTANTIATE_TEST_SUITE_P(
    Pauses, KeyTimingTest,
    ::testing::Values(
        TimingCase{"sequence split after Esc", "\x1b", "[D", 20, {Named(KeyName::kLeft)}},
        TimingCase{"sequence split after its introducer",
                   "\x1b[1;",
                   "5C",
                   30,
                   {Named(KeyName::kWordRight)}},
        TimingCase{"UTF-8 split", "\xc3", "\xa9", 30, {Char(130)}},
        TimingCase{"lone Esc, then keys",
                   "\x1b",
                   "[D",
                   200,
                   {Named(KeyName::kEraseLine), Char('['), Char('D')}},
        TimingCase{"a person's pause between keys", "a", "b", 5000, {Char('a'), Char('b')}}),
    test::NameFromPrintout());

} // namespace
} // namespace dockward
