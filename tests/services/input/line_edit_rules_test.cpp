/*
 * Feeds short key scripts to ApplyAction and checks the line, cursor, insert mode and result that
 * they leave. ParseScript turns a script into key actions, and TypeScript applies them in order to
 * one LineState, so each key sees what the keys before it did. Each case starts from a state of
 * its own, either empty or given whole, and so depends on no other case. Most of the rules stand
 * in the parameter tables, where a new case needs only a script and its expected outcome.
 */
#include "services/input/line_edit_rules.h"
#include "support/case_names.h"

#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace dockward {
namespace {

// A key script: characters are typed, <Name> presses a key that does the named action.
std::vector<KeyAction> ParseScript(std::string_view script) {
  // The names a script may use. A name missing here makes at() throw std::out_of_range, so a
  // misspelt key fails its test instead of being typed as text.
  static const std::map<std::string_view, EditAction, std::less<>> kNames{
      {"Enter", EditAction::kEnter},       {"LF", EditAction::kLineFeed},
      {"BS", EditAction::kBackspace},      {"Del", EditAction::kDelete},
      {"Left", EditAction::kLeft},         {"Right", EditAction::kRight},
      {"WordLeft", EditAction::kWordLeft}, {"WordRight", EditAction::kWordRight},
      {"Home", EditAction::kHome},         {"End", EditAction::kEnd},
      {"Esc", EditAction::kEraseLine},     {"EraseToEnd", EditAction::kEraseToEnd},
      {"Tab", EditAction::kTab},           {"Ins", EditAction::kToggleInsert},
      {"CtrlT", EditAction::kNoEffect},    {"Up", EditAction::kBell},
      {"Break", EditAction::kBreak},
  };
  std::vector<KeyAction> keys;
  for (std::size_t at = 0; at < script.size(); ++at) {
    // Only '<' is special, so a script can't type that character, while a '>' outside a name is
    // typed like any other. The cast keeps the byte's value for characters such as \x1a.
    if (script[at] != '<') {
      keys.push_back({EditAction::kType, static_cast<std::uint8_t>(script[at])});
      continue;
    }
    // Every '<' needs its '>'. In "ab<Left>X" at is 2 and close is 7, so the name is the 4
    // characters from 3 on.
    const std::size_t close = script.find('>', at);
    keys.push_back({kNames.at(script.substr(at + 1, close - at - 1)), 0});
    // Stops on the '>', which the loop's own step then passes: in the example above, 'X' at 8
    // comes next.
    at = close;
  }
  return keys;
}

// What a script leaves: the state after all its keys, but the result of the last key alone. An
// empty script leaves last value-initialised.
struct Typed {
  LineState state;
  EditResult last;
};

// The state is a copy of the caller's, so a test can start from any line, cursor and insert mode.
// Without one, the line is empty.
Typed TypeScript(std::string_view script, LineState state = {}) {
  Typed run{std::move(state), {}};
  for (const KeyAction& key : ParseScript(script)) {
    run.last = ApplyAction(run.state, key);
  }
  return run;
}

struct ScriptCase {
  std::string_view script;
  std::string line;
  std::size_t cursor;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScriptCase. PrintToString adds quotes and escapes, which keeps the empty script and the control
// characters readable.
void PrintTo(const ScriptCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.script);
}

class LineEditorTest : public ::testing::TestWithParam<ScriptCase> {};

// The cursor is a 0-based index into the line, and equals the line's length when it stands at the
// end.
TEST_P(LineEditorTest, ScriptGivesLineAndCursor) {
  const Typed run = TypeScript(GetParam().script);
  EXPECT_EQ(run.state.line, GetParam().line) << GetParam().script;
  EXPECT_EQ(run.state.cursor, GetParam().cursor) << GetParam().script;
}

// Two cases traced. In "abcdefghij<Home><Right><Tab>x" Tab goes from 1 to 8 by writing 7 blanks
// over "bcdefgh", and x then replaces i, which gives "a", 7 blanks and "xj". With insert mode on,
// the same Tab in "abc" pushes "bc" to the right instead. Backspace at the start of a line erases
// the character under the cursor, so "abc<Home><BS>" leaves "bc".
INSTANTIATE_TEST_SUITE_P(
    Scripts, LineEditorTest,
    ::testing::Values(
        // Typing, overwrite and insert.
        ScriptCase{"", "", 0}, ScriptCase{"   ", "   ", 3}, ScriptCase{"ab<Left>X", "aX", 2},
        ScriptCase{"ab<Left><Ins>X", "aXb", 2}, ScriptCase{"\x01\x1a", "\x01\x1a", 2},
        // Deleting.
        ScriptCase{"abc<Home><BS>", "bc", 0}, ScriptCase{"abc<Left><BS>", "ac", 1},
        ScriptCase{"<BS><Del>", "", 0}, ScriptCase{"abc<Left><Del>", "ab", 2},
        ScriptCase{"abc<Del>", "abc", 3}, ScriptCase{"abc<Esc>de", "de", 2},
        ScriptCase{"abcdef<Home><Right><Right><EraseToEnd>", "ab", 2},
        // Moving; Right at the end types a blank.
        ScriptCase{"a<Right>", "a ", 2}, ScriptCase{"ab<Home><Right>", "ab", 1},
        ScriptCase{"ab<Left><Left><Left>", "ab", 0}, ScriptCase{"ab<Home><End>", "ab", 2},
        // Words are runs of letters and digits.
        ScriptCase{"one two<WordLeft>", "one two", 4},
        ScriptCase{"one two<WordLeft><WordLeft>", "one two", 0},
        ScriptCase{"one two<Left><WordLeft>", "one two", 4},
        ScriptCase{"ab_c9 .x<WordLeft><WordLeft>", "ab_c9 .x", 3},
        ScriptCase{"  ab<Home><Right><WordLeft>", "  ab", 1},
        ScriptCase{"one  two<Home><WordRight>", "one  two", 5},
        ScriptCase{"one two<Home><WordRight><WordRight>", "one two", 7},
        ScriptCase{"one<Left><WordRight>", "one", 3},
        // Tab to the next multiple of 8, at least one blank.
        ScriptCase{"<Tab>", "        ", 8}, ScriptCase{"abc<Tab>", "abc     ", 8},
        ScriptCase{"abcdefgh<Tab>", "abcdefgh        ", 16},
        ScriptCase{"abcdefghij<Home><Right><Tab>x", "a       xj", 9},
        ScriptCase{"abc<Home><Right><Ins><Tab>", "a       bc", 8},
        // What ends insert mode and what keeps it.
        ScriptCase{"ab<Home><Ins><Right><Left>X", "Xb", 1},
        ScriptCase{"ab<Home><Ins><LF>X", "Xb", 1}, ScriptCase{"ab<Home><Ins><BS>X", "Xb", 1},
        ScriptCase{"ab<Home><Ins><CtrlT><Tab>X", "        Xab", 9},
        ScriptCase{"ab<Ins><Home>X", "Xb", 1},
        // Keys that only sound the bell, or do nothing.
        ScriptCase{"ab<Up><CtrlT>", "ab", 2}),
    test::NameFromPrintout());

struct InsertModeCase {
  std::string_view key;
  bool insert_after;
};

void PrintTo(const InsertModeCase& c, std::ostream* out) {
  *out << c.key;
}

class InsertModeTest : public ::testing::TestWithParam<InsertModeCase> {};

// Every key is pressed in insert mode with the cursor inside a line, so that each could move,
// erase or type; the moving keys, the erase keys and the line ends switch insert mode off.
TEST_P(InsertModeTest, TheKeyDecidesWhetherInsertModeStaysOn) {
  // The cursor stands on the 'e' of "one" with insert mode already on, which is why <Ins> is
  // expected to leave it off.
  const Typed run = TypeScript(GetParam().key, {"one two", 2, true});
  EXPECT_EQ(run.state.insert, GetParam().insert_after) << GetParam().key;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, InsertModeTest,
    ::testing::Values(InsertModeCase{"<Enter>", false}, InsertModeCase{"<LF>", false},
                      InsertModeCase{"<Left>", false}, InsertModeCase{"<Right>", false},
                      InsertModeCase{"<WordLeft>", false}, InsertModeCase{"<WordRight>", false},
                      InsertModeCase{"<Home>", false}, InsertModeCase{"<End>", false},
                      InsertModeCase{"<Esc>", false}, InsertModeCase{"<EraseToEnd>", false},
                      InsertModeCase{"x", true}, InsertModeCase{"<BS>", true},
                      InsertModeCase{"<Del>", true}, InsertModeCase{"<Tab>", true},
                      InsertModeCase{"<CtrlT>", true}, InsertModeCase{"<Up>", true},
                      InsertModeCase{"<Ins>", false}),
    test::NameFromPrintout());

// Each check sees only the last key's outcome. Enter finishes the line from inside it too, here
// with the cursor on 'b'.
TEST(LineEditorOutcomeTest, EnterFinishesBreakBreaksBellRings) {
  EXPECT_EQ(TypeScript("ab<Left><Enter>").last.outcome, EditOutcome::kFinished);
  EXPECT_EQ(TypeScript("ab<Break>").last.outcome, EditOutcome::kBreak);
  EXPECT_EQ(TypeScript("ab<Up>").last.outcome, EditOutcome::kBell);
  EXPECT_EQ(TypeScript("ab").last.outcome, EditOutcome::kTyping);
}

struct LimitCase {
  std::string_view script; // applied to a line of 255 characters with the cursor at its end
  EditOutcome outcome;
  std::size_t cursor;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
  *out << c.script;
}

class LineLimitTest : public ::testing::TestWithParam<LimitCase> {};

// A key that would make the line longer than 255 rings the bell and changes nothing, not
// even insert mode.
TEST_P(LineLimitTest, LineNeverPassesItsLimit) {
  // The parentheses matter: braces would ask for a string made of a list of two characters.
  std::string full(kMaxLineLength, 'x');
  const Typed run = TypeScript(GetParam().script, {full, kMaxLineLength, false});
  EXPECT_EQ(run.last.outcome, GetParam().outcome) << GetParam().script;
  EXPECT_EQ(run.state.line.size(), kMaxLineLength) << GetParam().script;
  EXPECT_EQ(run.state.cursor, GetParam().cursor) << GetParam().script;
}

// On a full line only keys that write over existing characters succeed. "<Left>a" replaces the
// last x and returns to 255, and "<Home><Tab>" puts 8 blanks over the first 8. "<Left><Ins>a"
// would need a 256th character, so the cursor stays at 254.
INSTANTIATE_TEST_SUITE_P(Limits, LineLimitTest,
                         ::testing::Values(LimitCase{"a", EditOutcome::kBell, 255},
                                           LimitCase{"<Right>", EditOutcome::kBell, 255},
                                           LimitCase{"<Tab>", EditOutcome::kBell, 255},
                                           LimitCase{"<Left><Ins>a", EditOutcome::kBell, 254},
                                           LimitCase{"<Left>a", EditOutcome::kTyping, 255},
                                           LimitCase{"<Home><Tab>", EditOutcome::kTyping, 8}),
                         test::NameFromPrintout());

// Reaches the limit by typing from an empty line, where the cases above start with a full one. The
// last outcome belongs to the 256th key.
TEST(LineLimitTest, TwoHundredFiftySixthCharacterRings) {
  const Typed run = TypeScript(std::string(256, 'k'));
  EXPECT_EQ(run.last.outcome, EditOutcome::kBell);
  EXPECT_EQ(run.state.line, std::string(255, 'k'));
}

// Right normally ends insert mode, but at the end of a full line it would have to type a blank, so
// it is refused and the mode stays on.
TEST(LineLimitTest, RefusedKeyKeepsInsertMode) {
  const Typed run = TypeScript("<Right>", {std::string(kMaxLineLength, 'x'), 255, true});
  EXPECT_TRUE(run.state.insert);
}

// The first script only prepares the line; the two numbers belong to the single key after it.
// old_length is the line's length before that key.
struct RedrawCase {
  std::string_view typed_first;
  std::string_view key;
  std::size_t redraw_from;
  std::size_t old_length;
};

void PrintTo(const RedrawCase& c, std::ostream* out) {
  *out << c.typed_first << c.key;
}

class RedrawTest : public ::testing::TestWithParam<RedrawCase> {};

// The echo is drawn again only from the first cell the key changed.
TEST_P(RedrawTest, TellsWhereTheLineChanged) {
  Typed run = TypeScript(GetParam().typed_first);
  // Only the first action of the key script is applied. The vector it comes from lives until the
  // call has returned.
  const EditResult result = ApplyAction(run.state, ParseScript(GetParam().key).front());
  EXPECT_EQ(result.redraw_from, GetParam().redraw_from) << GetParam().key;
  EXPECT_EQ(result.old_length, GetParam().old_length) << GetParam().key;
}

// Deleting b from "abc" changes the cells from 1 on, and the old length of 3 tells that the third
// cell is no longer covered. When the line keeps its length, a redraw_from equal to it means that
// no cell changed, as for <Left> or for typing a over a.
INSTANTIATE_TEST_SUITE_P(Redraws, RedrawTest,
                         ::testing::Values(RedrawCase{"abc", "d", 3, 3},
                                           RedrawCase{"abc<Left><Left>", "<Del>", 1, 3},
                                           RedrawCase{"abc<Left><Left><Ins>", "X", 1, 3},
                                           RedrawCase{"abc", "<Esc>", 0, 3},
                                           RedrawCase{"abc", "<Left>", 3, 3},
                                           RedrawCase{"abc<Home>", "a", 3, 3}),
                         test::NameFromPrintout());

} // namespace
} // namespace dockward
