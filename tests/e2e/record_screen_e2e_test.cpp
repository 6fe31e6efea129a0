// The record screen and the command prompt as the operator sees them on a fresh terminal:
// every text, blank and colour of each cell, the bytes of the data file's names shown as their
// glyphs, and the same screen as bytes in a redirected output.

#include "e2e/dockward_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward::test {
namespace {

constexpr int kPromptRow = 17;

// The rows of lines 2 to 15 of the screen; lines 1, 9, 13 and 16 are empty.
struct ScreenRows {
  std::string name;
  std::string port_class;
  std::string last_ship;
  std::string robber;
  std::array<std::string, 3> on_hand;
  std::array<std::string, 3> production;
  std::array<std::string, 3> price_change;
};

std::vector<std::pair<int, Pieces>> ExpectedRows(const ScreenRows& shown) {
  return {
      {2, LabelPieces("A", "PortName", true) + Value(shown.name)},
      {3, LabelPieces("B", "Class", false) + Value(shown.port_class)},
      {4, LabelPieces("C", "Last Ship to Port", true) + Value(shown.last_ship)},
      {5, LabelPieces("D", "Last Robbed By", true) + Value(shown.robber)},
      {6, LabelPieces("E", "Ore On Hand", false) + Value(shown.on_hand[0])},
      {7, LabelPieces("F", "Org On Hand", false) + Value(shown.on_hand[1])},
      {8, LabelPieces("G", "Equ On Hand", false) + Value(shown.on_hand[2])},
      {10, LabelPieces("H", "Ore Production/Day", false) + Value(shown.production[0])},
      {11, LabelPieces("I", "Org Production/Day", false) + Value(shown.production[1])},
      {12, LabelPieces("J", "Equ Production/Day", false) + Value(shown.production[2])},
      {14, Value("Maximum Changes in price :")},
      {15, LabelPieces("1", "Fuel Ore", false) + Value(shown.price_change[0] + "% ") +
               LabelPieces("2", "Organics", false) + Value(shown.price_change[1] + "% ") +
               LabelPieces("3", "Equipment", false) + Value(shown.price_change[2] + "%")},
  };
}

struct RecordCase {
  const char* name;
  PortFields port;
  int robber_user;
  UserName robber_name;
  ScreenRows shown;
};

PortFields TypicalPort() {
  PortFields port;
  port.name = "Alpha Base";
  port.last_ship = {"Star Runner", std::nullopt, '\0'};
  port.robber = 7;
  port.on_hand = {0, -5, 32767};
  port.production = {300, 0, -32768};
  port.price_change = {-10, 25, 5};
  port.stored_class = 3;
  return port;
}

PortFields EdgePort() {
  PortFields port;
  port.name = {"Hidden", 0};
  port.last_ship = {"ABCDEFGHIJKLMNOPQRST", 30};
  port.robber = 151;
  port.on_hand = {-32768, 10, 1};
  port.production = {32767, -1, 12345};
  port.price_change = {-32768, -32768, -32768};
  return port;
}

const RecordCase kRecordCases[] = {
    {"Typical",
     TypicalPort(),
     7,
     {"Blackbeard"},
     {Padded("Alpha Base", 20),
      " 6 ",
      Padded("Star Runner", 20),
      Padded("Blackbeard", 40),
      {" 0 ", "-5 ", " 32767 "},
      {" 300 ", " 0 ", "-32768 "},
      {" 10 ", " 25 ", " 5 "}}},
    {"EmptyNameLongShipNobodyWidestPrices",
     EdgePort(),
     151,
     {"Not Shown"},
     {std::string(20, ' '),
      " 8 ",
      "ABCDEFGHIJKLMNOPQRST",
      "Nobody",
      {"-32768 ", " 10 ", " 1 "},
      {" 32767 ", "-1 ", " 12345 "},
      {"-32768 ", "-32768 ", "-32768 "}}},
};

void PrintTo(const RecordCase& record, std::ostream* os) {
  *os << record.name;
}

class RecordScreenE2eTest : public DockwardTest,
                            public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordScreenE2eTest, ShowsEveryCellAndThePrompt) {
  const RecordCase& record = GetParam();
  WriteDataFile(DataFileBuilder()
                    .SetPort(kPort, record.port)
                    .SetUser(record.robber_user, record.robber_name));
  StartAtPrompt();

  for (int row : {1, 9, 13, 16}) {
    EXPECT_TRUE(RowIsBlank(screen_, row));
  }
  for (const auto& [row, pieces] : ExpectedRows(record.shown)) {
    EXPECT_TRUE(RowShows(screen_, row, pieces));
  }
  EXPECT_TRUE(RowShows(screen_, kPromptRow, CommandPromptPieces()));
  for (int row = kPromptRow + 1; row <= PtyScreen::kRows; ++row) {
    EXPECT_TRUE(RowIsBlank(screen_, row));
  }
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{kPromptRow, 35}));
  EXPECT_TRUE(screen_.CursorVisible());
  EXPECT_EQ(screen_.CursorShape(), CursorStyle::kUnderline);
}

INSTANTIATE_TEST_SUITE_P(Records, RecordScreenE2eTest, ::testing::ValuesIn(kRecordCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// ---------------------------------------------------------------------------------------------
// Bytes of the data file are shown as their code page 437 glyphs and never reach the terminal
// as controls.

using RecordGlyphsE2eTest = DockwardTest;

// The label, then what the cells of a name show, one entry per cell, in the value colour, and
// nothing after them.
void ExpectNameCells(const PtyScreen& screen, int row, const Pieces& label,
                     const std::vector<std::string>& cells) {
  EXPECT_TRUE(RowStartsWith(screen, row, label));
  int col = 1;
  for (const Piece& piece : label) {
    col += static_cast<int>(piece.text.size());
  }
  for (const std::string& shown : cells) {
    const ScreenCell cell = screen.CellAt(row, col);
    EXPECT_EQ(cell.text, shown) << "row " << row << ", column " << col;
    EXPECT_EQ(DosColour(cell), 14) << "row " << row << ", column " << col;
    ++col;
  }
  for (; col <= PtyScreen::kColumns; ++col) {
    EXPECT_EQ(screen.CellAt(row, col).text, " ") << "row " << row << ", column " << col;
  }
}

TEST_F(RecordGlyphsE2eTest, EscapeAndOtherControlBytesInAPortNameShowAsGlyphs) {
  PortFields port = TypicalPort();
  // An erase-screen and a colour sequence, a NUL, C0 bytes that have glyphs, DEL and two C1
  // introducers (CSI and DCS) of 8-bit terminals.
  port.name = {std::string("A\x1b[2J\x1b[31mB\0\x01\x08\x7f\x9b\x90", 17)};
  WriteDataFile(DataFileBuilder().SetPort(kPort, port).SetUser(7, {"Blackbeard"}));
  StartAtPrompt();

  ExpectNameCells(screen_, 2, LabelPieces("A", "PortName", true),
                  {"A", "\u2190", "[",      "2",      "J",      "\u2190", "[",      "3", "1", "m",
                   "B", " ",      "\u263A", "\u25D8", "\u2302", "\u00A2", "\u00C9", " ", " ", " "});
  EXPECT_TRUE(RowIsBlank(screen_, 1));
  for (const auto& [row, pieces] : ExpectedRows(kRecordCases[0].shown)) {
    if (row != 2) {
      EXPECT_TRUE(RowShows(screen_, row, pieces));
    }
  }
  EXPECT_TRUE(RowShows(screen_, kPromptRow, CommandPromptPieces()));
  EXPECT_EQ(screen_.BellCount(), 0);
}

TEST_F(RecordGlyphsE2eTest, BytesFrom128On255ShowAsCodePage437Glyphs) {
  PortFields port = TypicalPort();
  port.last_ship =
      "\x80\x81\x82\x9b\x9c\x9d\xa8\xb0\xb1\xb2\xc4\xc9\xdb\xe0\xe1\xe3\xea\xf8\xfb\xfe";
  WriteDataFile(DataFileBuilder().SetPort(kPort, port).SetUser(7, {"Blackbeard"}));
  StartAtPrompt();

  ExpectNameCells(screen_, 4, LabelPieces("C", "Last Ship to Port", true),
                  {"\u00C7", "\u00FC", "\u00E9", "\u00A2", "\u00A3", "\u00A5", "\u00BF",
                   "\u2591", "\u2592", "\u2593", "\u2500", "\u2554", "\u2588", "\u03B1",
                   "\u00DF", "\u03C0", "\u03A9", "\u00B0", "\u221A", "\u25A0"});
  EXPECT_TRUE(RowShows(screen_, kPromptRow, CommandPromptPieces()));
}

TEST_F(RecordGlyphsE2eTest, TheControlBytesThatActRingTheBellAndMoveTheCursor) {
  PortFields port = TypicalPort();
  // Bell, tab to column 25, right, left; then up and down around the Y of the ship's name.
  port.name = "ab\x07"
              "c\x09"
              "d\x1c\x1d"
              "e";
  port.last_ship = "X\x1eY\x1fZ";
  WriteDataFile(DataFileBuilder().SetPort(kPort, port).SetUser(7, {"Blackbeard"}));
  StartAtPrompt();

  EXPECT_EQ(screen_.BellCount(), 1);
  // The bell takes no cell; the tab's blanks, the name and its padding are written in the
  // value colour.
  EXPECT_TRUE(RowShows(screen_, 2,
                       LabelPieces("A", "PortName", true) +
                           Value("abc" + std::string(6, ' ') + "de" + std::string(11, ' '))));
  EXPECT_EQ(TrimRight(screen_.RowText(3)), "[B] Class : 6            Y");
  EXPECT_EQ(DosColour(screen_.CellAt(3, 26)), 14);
  EXPECT_EQ(TrimRight(screen_.RowText(4)), "[C] Last Ship to Port : X Z");
  EXPECT_TRUE(screen_.CellAt(4, 26).empty);
  EXPECT_TRUE(RowShows(screen_, 5, ExpectedRows(kRecordCases[0].shown)[3].second));
  EXPECT_TRUE(RowShows(screen_, kPromptRow, CommandPromptPieces()));
}

// ---------------------------------------------------------------------------------------------
// With standard output redirected the same screen is bytes: the names byte for byte as stored,
// no colour, CR LF at each line end; the line end after Enter follows the prompt.

TEST_F(RecordGlyphsE2eTest, RedirectedOutputHoldsTheScreenByteForByte) {
  PortFields port = TypicalPort();
  port.name = "Es\x1b"
              "c\x82\x01";
  WriteDataFile(DataFileBuilder().SetPort(kPort, port).SetUser(7, {"Blackbeard"}));
  TempDir output_dir;
  Start({"5"}, Redirection::Terminal(), Redirection::File(output_dir.File("out")));
  ASSERT_TRUE(WaitForKeyWaits(screen_, 1));
  screen_.Type("q\r");
  ASSERT_EQ(screen_.WaitForExit(), 0);

  ShownRecord shown;
  shown.name = "Es\x1b"
               "c\x82\x01";
  shown.port_class = 6;
  shown.last_ship = "Star Runner";
  shown.robber = Padded("Blackbeard", 40);
  shown.on_hand = {0, -5, 32767};
  shown.production = {300, 0, -32768};
  shown.price_change = {10, 25, 5};
  const Bytes output = ReadFileBytes(output_dir.File("out"));
  EXPECT_EQ(std::string(output.begin(), output.end()),
            RecordScreenBytes(shown) + std::string(kCommandPrompt) + "\r\n");
}

} // namespace
} // namespace dockward::test
