// The three ways a run ends before any record is shown, as the operator meets them at a shell:
// the missing data file, the usage text and the Errorlevel line, on the terminal and in a
// redirected output.

#include "e2e/dockward_fixture.h"
#include "support/case_names.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward::test {
namespace {

constexpr int kMessageColour = 12;
constexpr int kHighlightColour = 14;

constexpr int kFileNotFound = 53;
constexpr int kInvalidSyntax = 200;
constexpr int kOverflow = 6;

const std::vector<std::string> kMissingFileLines{
    "The CXDATA.DAT file was not found in the current directory. This file is",
    "abosolutely ESSENTIAL to the operation of this program; you must run this ",
    "from your Corvanox directory.",
};

const std::vector<Pieces> kUsageRows{
    {{"Invalid Syntax", kMessageColour}},
    {{"  The proper commandline for running this program is:", kMessageColour}},
    {{"DOCKWARD portnum", kHighlightColour}},
    {{"  Where ", kMessageColour},
     {"portnum", kHighlightColour},
     {" is a number from 1 to 400, indicating", kMessageColour}},
    {{"the port record you wish to edit.", kMessageColour}},
};

std::string Joined(const std::vector<std::string>& lines, std::string_view end) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + std::string(end);
  }
  return text;
}

std::string UsageText(std::string_view end) {
  std::string text;
  for (const Pieces& row : kUsageRows) {
    for (const Piece& piece : row) {
      text += piece.text;
    }
    text += end;
  }
  return text;
}

bool DirectoryIsEmpty(const std::string& path) {
  return std::filesystem::directory_iterator(path) == std::filesystem::directory_iterator();
}

using StartupE2eTest = DockwardTest;

// ---------------------------------------------------------------------------------------------
// The missing data file comes first, whatever the command line holds.

class MissingDataFileE2eTest : public DockwardTest,
                               public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(MissingDataFileE2eTest, ShowsThreeLinesInLightRedAndCreatesNothing) {
  Start(GetParam());
  ASSERT_EQ(screen_.WaitForExit(), kFileNotFound) << screen_.TrimmedScreenText();

  for (int row = 1; row <= 3; ++row) {
    EXPECT_TRUE(RowInColour(screen_, row, kMissingFileLines[static_cast<std::size_t>(row - 1)],
                            kMessageColour));
  }
  for (int row = 4; row <= PtyScreen::kRows; ++row) {
    EXPECT_TRUE(RowIsBlank(screen_, row));
  }
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{4, 1}));
  EXPECT_TRUE(DirectoryIsEmpty(dir_.Path()));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, MissingDataFileE2eTest,
                         ::testing::Values(std::vector<std::string>{"5"},
                                           std::vector<std::string>{},
                                           std::vector<std::string>{"401"},
                                           std::vector<std::string>{"40000"}),
                         [](const auto& case_info) { return NameFromArguments(case_info.param); });

// ---------------------------------------------------------------------------------------------
// The usage text.

class UsageE2eTest : public DockwardTest,
                     public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(UsageE2eTest, ShowsFiveRowsWithThePortnumWordsInYellow) {
  WriteDataFile(PortFields{});
  const Bytes before = DataFileBytes();
  Start(GetParam());
  ASSERT_EQ(screen_.WaitForExit(), kInvalidSyntax) << screen_.TrimmedScreenText();

  for (int row = 1; row <= 5; ++row) {
    EXPECT_TRUE(RowShows(screen_, row, kUsageRows[static_cast<std::size_t>(row - 1)]));
  }
  EXPECT_TRUE(RowIsBlank(screen_, 6));
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{6, 1}));
  EXPECT_EQ(DataFileBytes(), before);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, UsageE2eTest,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"401"},
                                           std::vector<std::string>{"0.4"},
                                           std::vector<std::string>{"-3"}),
                         [](const auto& case_info) { return NameFromArguments(case_info.param); });

// ---------------------------------------------------------------------------------------------
// The Errorlevel line.

TEST_F(StartupE2eTest, APortNumberBeyond16BitsEndsWithErrorLevel6) {
  WriteDataFile(PortFields{});
  Start({"40000"});
  ASSERT_EQ(screen_.WaitForExit(), kOverflow) << screen_.TrimmedScreenText();

  const std::string line = TrimRight(screen_.RowText(1));
  EXPECT_TRUE(IsErrorLevelLine(line, kOverflow));
  EXPECT_TRUE(RowInColour(screen_, 1, line, kMessageColour));
  EXPECT_TRUE(RowIsBlank(screen_, 2));
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{2, 1}));
}

// ---------------------------------------------------------------------------------------------
// Started below a shell prompt on the last row: the text area (rows 1 to 24) scrolls up once,
// output begins on row 24 in the prompt's column, and row 25 keeps the prompt.

constexpr std::string_view kShellPrompt = "$ dockward 40000";

TEST_F(StartupE2eTest, BelowAPromptOnRow25TheErrorLevelLineBeginsOnRow24) {
  WriteDataFile(PortFields{});
  screen_.PrefillLines(24, kShellPrompt);
  Start({"40000"});
  ASSERT_EQ(screen_.WaitForExit(), kOverflow) << screen_.TrimmedScreenText();

  // The line began on row 24 behind the prompt's column; its line end scrolled it to row 23.
  const std::string behind_prompt(kShellPrompt.size(), ' ');
  const std::string row23 = screen_.RowText(23);
  ASSERT_TRUE(row23.starts_with(behind_prompt)) << row23;
  const std::string line = TrimRight(row23.substr(behind_prompt.size()));
  EXPECT_TRUE(IsErrorLevelLine(line, kOverflow));
  EXPECT_TRUE(screen_.CellAt(23, 1).empty);
  EXPECT_EQ(DosColour(screen_.CellAt(23, static_cast<int>(kShellPrompt.size()) + 1)),
            kMessageColour);
  EXPECT_TRUE(RowIsBlank(screen_, 24));
  EXPECT_EQ(TrimRight(screen_.RowText(25)), kShellPrompt);
  for (int row = 1; row <= 22; ++row) {
    EXPECT_EQ(TrimRight(screen_.RowText(row)), "line " + std::to_string(row + 2));
  }
  ASSERT_EQ(screen_.ScrolledOffRows().size(), 2U);
  EXPECT_EQ(TrimRight(screen_.ScrolledOffRows()[0]), "line 1");
  EXPECT_EQ(TrimRight(screen_.ScrolledOffRows()[1]), "line 2");
}

TEST_F(StartupE2eTest, BelowAPromptOnRow25ALineTooLongForTheRestOfRow24StartsOnANewRow) {
  screen_.PrefillLines(24, kShellPrompt);
  Start({"5"});
  ASSERT_EQ(screen_.WaitForExit(), kFileNotFound) << screen_.TrimmedScreenText();

  // Row 24 after the first scroll kept nothing but the place the output began; the three lines
  // and their line ends scrolled everything up four more rows.
  EXPECT_TRUE(RowIsBlank(screen_, 20));
  for (int row = 21; row <= 23; ++row) {
    EXPECT_TRUE(RowInColour(screen_, row, kMissingFileLines[static_cast<std::size_t>(row - 21)],
                            kMessageColour));
  }
  EXPECT_TRUE(RowIsBlank(screen_, 24));
  EXPECT_EQ(TrimRight(screen_.RowText(25)), kShellPrompt);
  EXPECT_EQ(TrimRight(screen_.RowText(19)), "line 24");
  EXPECT_EQ(screen_.ScrolledOffRows().size(), 5U);
}

TEST_F(StartupE2eTest, BelowAPromptOnRow25TheUsageTextBeginsBehindThePrompt) {
  WriteDataFile(PortFields{});
  screen_.PrefillLines(24, kShellPrompt);
  Start({});
  ASSERT_EQ(screen_.WaitForExit(), kInvalidSyntax) << screen_.TrimmedScreenText();

  EXPECT_EQ(TrimRight(screen_.RowText(19)),
            std::string(kShellPrompt.size(), ' ') + std::string(kUsageRows[0][0].text));
  for (int row = 20; row <= 23; ++row) {
    EXPECT_TRUE(RowShows(screen_, row, kUsageRows[static_cast<std::size_t>(row - 19)]));
  }
  EXPECT_TRUE(RowIsBlank(screen_, 24));
  EXPECT_EQ(TrimRight(screen_.RowText(25)), kShellPrompt);
  EXPECT_EQ(screen_.ScrolledOffRows().size(), 6U);
}

// The previous program left a blue background in force and the cursor on row 24, the last of
// the text area: the run's first line end scrolls there, and the row it brings in, like every
// later one, is blank on black, never in the blue that was in force before.
TEST_F(StartupE2eTest, OnRow24EveryRowTheRunScrollsInIsOnBlack) {
  WriteDataFile(PortFields{});
  screen_.Feed("\x1b[44m");
  screen_.PrefillLines(23, kShellPrompt);
  Start();
  ASSERT_TRUE(WaitForKeyWaits(screen_, 1)) << screen_.TrimmedScreenText();

  const int prompt_row = LastRowStartingWith(screen_, kShellPrompt);
  ASSERT_GT(prompt_row, 0) << screen_.TrimmedScreenText();
  for (int row = prompt_row + 1; row < PtyScreen::kRows; ++row) {
    for (int col = 1; col <= PtyScreen::kColumns; ++col) {
      ASSERT_EQ(screen_.CellAt(row, col).bg_index, 0)
          << "row " << row << ", column " << col << ":\n"
          << screen_.TrimmedScreenText();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// With standard output redirected the messages are bytes: no colour, no escape sequence, CR LF
// at each line end, and nothing on the screen.

struct RedirectedMessage {
  const char* name;
  std::vector<std::string> arguments;
  bool with_data_file;
  int exit_status;
  std::string bytes;
};

class RedirectedMessageE2eTest : public DockwardTest,
                                 public ::testing::WithParamInterface<RedirectedMessage> {};

TEST_P(RedirectedMessageE2eTest, IsWrittenByteForByte) {
  const RedirectedMessage& message = GetParam();
  TempDir output_dir;
  if (message.with_data_file) {
    WriteDataFile(PortFields{});
  }
  Start(message.arguments, Redirection::Terminal(), Redirection::File(output_dir.File("out")));
  ASSERT_EQ(screen_.WaitForExit(), message.exit_status);

  const Bytes output = ReadFileBytes(output_dir.File("out"));
  EXPECT_EQ(std::string(output.begin(), output.end()), message.bytes);
  EXPECT_EQ(screen_.TrimmedScreenText(), std::string(PtyScreen::kRows - 1, '\n'));
  EXPECT_EQ(DirectoryIsEmpty(dir_.Path()), !message.with_data_file);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, RedirectedMessageE2eTest,
    ::testing::Values(
        RedirectedMessage{
            "MissingDataFile", {"5"}, false, kFileNotFound, Joined(kMissingFileLines, "\r\n")},
        RedirectedMessage{"Usage", {"0"}, true, kInvalidSyntax, UsageText("\r\n")}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(StartupE2eTest, RedirectedErrorLevelLineIsPlainBytes) {
  WriteDataFile(PortFields{});
  Start({"40000"}, Redirection::Terminal(), Redirection::Pipe());
  ASSERT_EQ(screen_.WaitForExit(), kOverflow);

  const std::string& output = screen_.CapturedStdout();
  ASSERT_TRUE(output.ends_with("\r\n")) << output;
  EXPECT_TRUE(IsErrorLevelLine(std::string_view(output).substr(0, output.size() - 2), kOverflow));
}

} // namespace
} // namespace dockward::test
