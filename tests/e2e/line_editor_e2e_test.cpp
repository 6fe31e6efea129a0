// The line editor in a person's hands: keys typed as the byte sequences an xterm sends, the
// echo and the cursor as the terminal shows them, and the line the program received as the
// port name it wrote into the data file.

#include "datafile_builder/data_file_layout.h"
#include "e2e/dockward_fixture.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace dockward::test {
namespace {

constexpr std::string_view kNameQuestion =
    "Enter a new name for this port, maximum of 20 characters.";
constexpr std::string_view kAnswerMark = " > ";
constexpr int kAnswerColour = 11;
constexpr int kAnswerMarkColour = 1;
// The name question's " > " stands on the row after the question, below the record screen.
constexpr int kAnswerRow = 19;
constexpr int kAnswerColumn = 4;

// Keys the program receives as one each, typed together.
struct KeyGroup {
  std::string bytes;
  int count;
};

KeyGroup Text(std::string text) {
  const int count = static_cast<int>(text.size());
  return {std::move(text), count};
}
KeyGroup Key(std::string_view bytes) {
  return {std::string(bytes), 1};
}

class LineEditorE2eTest : public DockwardTest {
protected:
  void SetUp() override {
    PortFields port;
    port.name = "Alpha Base";
    WriteDataFile(port);
    StartAtPrompt();
  }

  // Answers the command prompt with A, so that the typed line becomes the port name.
  void AskForName() {
    TypeLine("a");
    ASSERT_EQ(TrimRight(screen_.RowText(kAnswerRow - 1)), kNameQuestion);
    ASSERT_EQ(screen_.Cursor(), (ScreenPosition{kAnswerRow, kAnswerColumn}));
  }

  void Type(const std::vector<KeyGroup>& groups) {
    for (const KeyGroup& group : groups) {
      TypeKeys(group.bytes, group.count);
    }
  }

  // Enter, then the name the data file holds: length byte, characters, NUL bytes.
  void ExpectStoredName(std::string_view name) {
    TypeKeys(keys::kEnter, 1);
    const Bytes bytes = DataFileBytes();
    const std::size_t length_at = layout::PortBase(kPort) + layout::kPortNameLength.offset - 1;
    EXPECT_EQ(bytes[length_at], name.size());
    const auto text = bytes.begin() + static_cast<std::ptrdiff_t>(length_at) + 1;
    std::string stored(name);
    stored.resize(layout::kPortName.width, '\0');
    EXPECT_EQ(std::string(text, text + static_cast<std::ptrdiff_t>(layout::kPortName.width)),
              stored);
  }
};

// ---------------------------------------------------------------------------------------------
// The editing keys.

struct EditingCase {
  const char* name;
  std::vector<KeyGroup> typed;
  std::string line;
  std::size_t cursor;
};

void PrintTo(const EditingCase& editing, std::ostream* os) {
  *os << editing.name;
}

class EditingKeysE2eTest : public LineEditorE2eTest,
                           public ::testing::WithParamInterface<EditingCase> {};

TEST_P(EditingKeysE2eTest, EchoCursorAndReceivedLineAgree) {
  const EditingCase& editing = GetParam();
  AskForName();
  Type(editing.typed);

  EXPECT_TRUE(
      RowShows(screen_, kAnswerRow,
               {{std::string(kAnswerMark), kAnswerMarkColour}, {editing.line, kAnswerColour}}));
  EXPECT_EQ(screen_.Cursor(),
            (ScreenPosition{kAnswerRow, kAnswerColumn + static_cast<int>(editing.cursor)}));
  EXPECT_EQ(screen_.BellCount(), 0);
  ExpectStoredName(editing.line);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditingKeysE2eTest,
    ::testing::Values(
        EditingCase{"LeftThenTypingOverwrites", {Text("ab"), Key(keys::kLeft), Text("X")}, "aX", 2},
        EditingCase{"InsertInsertsBeforeTheCursor",
                    {Text("ab"), Key(keys::kLeft), Key(keys::kInsert), Text("X")},
                    "aXb",
                    2},
        EditingCase{"BackspaceAtTheStartTakesTheOneUnderIt",
                    {Text("abc"), Key(keys::kHome), Key(keys::kBackspace)},
                    "bc",
                    0},
        EditingCase{"RightAtTheEndTypesABlank", {Text("a"), Key(keys::kRight)}, "a ", 2},
        EditingCase{"EscErasesTheLineWhichThenContinuesEmpty",
                    {Text("abc"), Key(keys::kEsc), Text("de")},
                    "de",
                    2},
        EditingCase{"TabTypesBlanksToTheNextMultipleOf8",
                    {Text("a"), Key(keys::kTab), Text("b")},
                    "a       b",
                    9},
        EditingCase{"DelAndCtrlLeft",
                    {Text("one two"), Key(keys::kCtrlLeft), Key(keys::kDelete)},
                    "one wo",
                    4}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// ---------------------------------------------------------------------------------------------
// The limit and the wrapped line.

TEST_F(LineEditorE2eTest, The256thCharacterRingsTheBellAndTheLineHolds255) {
  AskForName();
  TypeKeys(std::string(255, 'x'), 255);
  const int bells = screen_.BellCount();
  TypeKeys("y", 1);

  EXPECT_EQ(screen_.BellCount(), bells + 1);
  // 3 + 255 cells: the rest of the answer row, two full rows and 18 cells of a fourth.
  EXPECT_TRUE(RowShows(
      screen_, kAnswerRow,
      {{std::string(kAnswerMark), kAnswerMarkColour}, {std::string(77, 'x'), kAnswerColour}}));
  EXPECT_TRUE(RowInColour(screen_, kAnswerRow + 1, std::string(80, 'x'), kAnswerColour));
  EXPECT_TRUE(RowInColour(screen_, kAnswerRow + 2, std::string(80, 'x'), kAnswerColour));
  EXPECT_TRUE(RowInColour(screen_, kAnswerRow + 3, std::string(18, 'x'), kAnswerColour));
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{kAnswerRow + 3, 19}));

  // The line is full, not stuck: one character fewer makes room for exactly one.
  TypeKeys(keys::kBackspace, 1);
  TypeKeys("y", 1);
  EXPECT_EQ(screen_.BellCount(), bells + 1);
  EXPECT_TRUE(RowInColour(screen_, kAnswerRow + 3, std::string(17, 'x') + "y", kAnswerColour));
  ExpectStoredName(std::string(20, 'x'));
}

TEST_F(LineEditorE2eTest, AWrappedLineIsEditedInItsMiddleAndTheCursorFollowsAcrossRows) {
  std::string digits;
  while (digits.size() < 90) {
    digits += "0123456789";
  }
  AskForName();
  TypeKeys(digits, 90);
  // Cells 4 to 80 of the answer row hold the first 77 characters, the next row the rest.
  ASSERT_TRUE(RowInColour(screen_, kAnswerRow + 1, digits.substr(77), kAnswerColour));
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{kAnswerRow + 1, 14}));

  // Back to the last cell of the first row, then insert across the row's end.
  std::string lefts;
  for (int i = 0; i < 14; ++i) {
    lefts += keys::kLeft;
  }
  TypeKeys(lefts, 14);
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{kAnswerRow, 80}));
  EXPECT_EQ(screen_.CursorShape(), CursorStyle::kUnderline);
  TypeKeys(keys::kInsert, 1);
  EXPECT_EQ(screen_.CursorShape(), CursorStyle::kBlock);
  TypeKeys("XY", 2);

  std::string line = digits.substr(0, 76) + "XY" + digits.substr(76);
  EXPECT_TRUE(RowShows(
      screen_, kAnswerRow,
      {{std::string(kAnswerMark), kAnswerMarkColour}, {line.substr(0, 77), kAnswerColour}}));
  EXPECT_TRUE(RowInColour(screen_, kAnswerRow + 1, line.substr(77), kAnswerColour));
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{kAnswerRow + 1, 2}));
  EXPECT_EQ(screen_.CursorShape(), CursorStyle::kBlock);

  // Home ends insert mode; deleting at the start pulls the second row back by two cells.
  TypeKeys(keys::kHome, 1);
  EXPECT_EQ(screen_.CursorShape(), CursorStyle::kUnderline);
  TypeKeys(std::string(keys::kDelete) + std::string(keys::kDelete), 2);
  line.erase(0, 2);
  EXPECT_TRUE(RowShows(
      screen_, kAnswerRow,
      {{std::string(kAnswerMark), kAnswerMarkColour}, {line.substr(0, 77), kAnswerColour}}));
  EXPECT_TRUE(RowInColour(screen_, kAnswerRow + 1, line.substr(77), kAnswerColour));
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{kAnswerRow, kAnswerColumn}));
  ExpectStoredName(line.substr(0, 20));
}

TEST_F(LineEditorE2eTest, ALineEndingInColumn80AndEnterMakeOneRow) {
  const int free_columns = PtyScreen::kColumns - static_cast<int>(kCommandPrompt.size());
  TypeKeys(std::string(static_cast<std::size_t>(free_columns), 'k'), free_columns);
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{17, 80}));
  TypeKeys(keys::kEnter, 1);

  // The next pass's empty first line directly below, then its record.
  const int prompt_row = LastRowStartingWith(screen_, kCommandPrompt);
  const int typed_row = prompt_row - 17;
  EXPECT_EQ(screen_.RowText(typed_row),
            std::string(kCommandPrompt) + std::string(static_cast<std::size_t>(free_columns), 'k'));
  EXPECT_TRUE(RowIsBlank(screen_, typed_row + 1));
  EXPECT_TRUE(screen_.RowText(typed_row + 2).starts_with("[A] PortName : "));
}

TEST_F(LineEditorE2eTest, ALineWrappingAtTheFootScrollsAndTheCursorStillFindsItsStart) {
  TypeLine("k"); // a second pass leaves the prompt on row 24
  ASSERT_EQ(screen_.Cursor(), (ScreenPosition{24, 35}));
  TypeKeys(std::string(100, 'x'), 100);
  EXPECT_EQ(screen_.RowText(23), std::string(kCommandPrompt) + std::string(46, 'x'));
  EXPECT_EQ(TrimRight(screen_.RowText(24)), std::string(54, 'x'));
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{24, 55}));

  TypeKeys(keys::kHome, 1);
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{23, 35}));
  TypeKeys("ABC", 3);
  EXPECT_TRUE(screen_.RowText(23).ends_with("ABC" + std::string(43, 'x')));
  TypeKeys(keys::kEnd, 1);
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{24, 55}));
  EXPECT_TRUE(RowIsBlank(screen_, 25));
}

// ---------------------------------------------------------------------------------------------
// The cursor while the program waits.

TEST_F(LineEditorE2eTest, TheCursorIsAnUnderlineAndABlockInInsertModeWhichEachLineTurnsOff) {
  EXPECT_TRUE(screen_.CursorVisible());
  EXPECT_EQ(screen_.CursorShape(), CursorStyle::kUnderline);
  TypeKeys(keys::kInsert, 1);
  EXPECT_EQ(screen_.CursorShape(), CursorStyle::kBlock);
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{17, 35}));
  TypeKeys(keys::kInsert, 1);
  EXPECT_EQ(screen_.CursorShape(), CursorStyle::kUnderline);
  TypeKeys(keys::kInsert, 1);
  TypeLine("a");
  // The next line starts with insert mode off.
  EXPECT_TRUE(screen_.CursorVisible());
  EXPECT_EQ(screen_.CursorShape(), CursorStyle::kUnderline);
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{kAnswerRow, kAnswerColumn}));
}

// ---------------------------------------------------------------------------------------------
// Esc on its own against the start of a sequence: the same bytes with different gaps.

TEST_F(LineEditorE2eTest, ALoneEscErasesAndWhatFollowsLaterIsTyped) {
  AskForName();
  TypeKeys("abc", 3);
  // Nothing follows the Esc, so the program takes it as the Esc key.
  TypeKeys(keys::kEsc, 1);
  TypeKeys("[D", 2);
  EXPECT_TRUE(RowShows(screen_, kAnswerRow,
                       {{std::string(kAnswerMark), kAnswerMarkColour}, {"[D", kAnswerColour}}));
  ExpectStoredName("[D");
}

TEST_F(LineEditorE2eTest, AnArrowKeySentInTwoPiecesIsOneKey) {
  AskForName();
  TypeKeys("abc", 3);
  screen_.Type("\x1b[");
  // Shorter than the wait that tells a lone Esc from a sequence.
  screen_.Pause(10);
  TypeKeys("D", 1);
  TypeKeys("X", 1);
  EXPECT_TRUE(RowShows(screen_, kAnswerRow,
                       {{std::string(kAnswerMark), kAnswerMarkColour}, {"abX", kAnswerColour}}));
  EXPECT_EQ(screen_.BellCount(), 0);
  ExpectStoredName("abX");
}

// ---------------------------------------------------------------------------------------------
// Characters beyond ASCII arrive as UTF-8 and become code page 437 bytes.

TEST_F(LineEditorE2eTest, ACharacterTypedAsUtf8BecomesItsCodePage437Byte) {
  AskForName();
  TypeKeys("caf\xc3\xa9", 4);
  const int bells = screen_.BellCount();
  // The euro sign has no glyph in code page 437.
  TypeKeys("\xe2\x82\xac", 1);
  EXPECT_EQ(screen_.BellCount(), bells + 1);
  EXPECT_EQ(TrimRight(screen_.RowText(kAnswerRow)), " > caf\u00e9");
  EXPECT_EQ(DosColour(screen_.CellAt(kAnswerRow, 7)), kAnswerColour);
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{kAnswerRow, 8}));

  ExpectStoredName("caf\x82");
  const int name_row = LastRowStartingWith(screen_, "[A] PortName : ");
  ASSERT_GT(name_row, 0);
  EXPECT_EQ(TrimRight(screen_.RowText(name_row)), "[A] PortName : caf\u00e9");
}

} // namespace
} // namespace dockward::test
