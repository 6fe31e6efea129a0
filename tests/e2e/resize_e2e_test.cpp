// The terminal changes its size while an answer is typed, or while the run is stopped: the
// answer goes on where it stands, the edit is what was typed, and from there on the screen is
// what a run started at the new size would show (the text area every row but the last); a
// narrower terminal cuts the rows at its right edge.

#include "e2e/dockward_fixture.h"
#include "e2e/processes.h"

#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace dockward::test {
namespace {

constexpr std::string_view kCursorRequest = "\x1b[6n";
// Sent once with each set-up of the screen.
constexpr std::string_view kNoLineWrap = "\x1b[?7l";

struct NewSize {
  const char* name;
  int rows;
  int columns;
};

void PrintTo(const NewSize& size, std::ostream* os) {
  *os << size.name;
}

const std::vector<NewSize> kNewSizes = {
    {"Taller", 30, 80}, {"Shorter", 18, 80},  {"MuchShorter", 8, 80},
    {"Wider", 25, 100}, {"Narrower", 25, 60},
};

class ResizingTest : public DockwardTest {
protected:
  // Started below a shell's lines, so that the terminal has rows to bring back when it grows,
  // and an answer typed.
  void StartBelowTheShellAndAnswer() {
    WriteDataFile(StopTestPort());
    screen_.PrefillLines(24, "$ dockward 5");
    StartAtPrompt();
    ASSERT_NO_FATAL_FAILURE(TypeAnAnswerAndMoveBack());
  }

  // The fuel ore's amount typed as 12 with the cursor moved back onto the 2.
  void TypeAnAnswerAndMoveBack() {
    TypeLine("e");
    TypeKeys("12", 2);
    TypeKeys(keys::kLeft, 1);
  }

  // The answer stands on the cursor's row as typed, the cursor on its second digit.
  ::testing::AssertionResult AnswerShowsWithTheCursorOnItsSecondDigit() {
    const ScreenPosition cursor = screen_.Cursor();
    if (screen_.RowText(cursor.row).rfind(" > 12", 0) != 0 || cursor.col != 5) {
      return ::testing::AssertionFailure()
             << "the cursor is at row " << cursor.row << ", column " << cursor.col << ":\n"
             << screen_.TrimmedScreenText();
    }
    return ::testing::AssertionSuccess();
  }

  // Backspace took the 1 of 12 away: the answer is 2, the cursor on it, the question above;
  // so it is written, and the text area then ends a row above the terminal's last.
  void FinishWithTheAnswerTwo() {
    ASSERT_TRUE(screen_.WaitForSettle());
    const ScreenPosition cursor = screen_.Cursor();
    EXPECT_EQ(TrimRight(screen_.RowText(cursor.row)), " > 2") << screen_.TrimmedScreenText();
    EXPECT_EQ(cursor.col, 4) << screen_.TrimmedScreenText();
    const int rows = screen_.Rows();
    EXPECT_EQ(TrimRight(screen_.RowText(cursor.row - 3)), std::string(kCommandPrompt) + "e")
        << screen_.TrimmedScreenText();
    TypeKeys(keys::kEnter, 1);
    ASSERT_TRUE(screen_.WaitForText(kCommandPrompt)) << screen_.TrimmedScreenText();
    EXPECT_EQ(screen_.Cursor().row, rows - 1) << screen_.TrimmedScreenText();
    EXPECT_EQ(TrimRight(screen_.RowText(rows)), "$ dockward 5") << screen_.TrimmedScreenText();
    EXPECT_EQ(LastRowStartingWith(screen_, "[E] Ore On Hand : 2 "), rows - 12)
        << screen_.TrimmedScreenText();
    ASSERT_NO_FATAL_FAILURE(QuitWithOnlyTheOreOnHandChangedTo(2));
  }

  // Typed over the 2, the answer is 13: so it shows and so it is written; the text area then
  // ends a row above the terminal's last, which keeps the shell's line that the run started on.
  void OverwriteAndFinish() {
    const int row = screen_.Cursor().row;
    TypeKeys("3", 1);
    EXPECT_TRUE(RowStartsWith(screen_, row, {{" > ", 1}, {"13", 11}}))
        << screen_.TrimmedScreenText();
    TypeKeys(keys::kEnter, 1);
    ASSERT_TRUE(screen_.WaitForText(kCommandPrompt)) << screen_.TrimmedScreenText();
    const int rows = screen_.Rows();
    EXPECT_EQ(screen_.Cursor().row, rows - 1) << screen_.TrimmedScreenText();
    EXPECT_EQ(TrimRight(screen_.RowText(rows)), "$ dockward 5") << screen_.TrimmedScreenText();
    if (rows > 17) {
      EXPECT_EQ(LastRowStartingWith(screen_, "[E] Ore On Hand : 13 "), rows - 12)
          << screen_.TrimmedScreenText();
    }
    ASSERT_NO_FATAL_FAILURE(QuitWithOnlyTheOreOnHandChangedTo(13));
  }
};

class ResizeE2eTest : public ResizingTest, public ::testing::WithParamInterface<NewSize> {};

TEST_P(ResizeE2eTest, DuringAQuestionTheAnswerGoesOnWhereItStands) {
  ASSERT_NO_FATAL_FAILURE(StartBelowTheShellAndAnswer());

  screen_.Resize(GetParam().rows, GetParam().columns);

  ASSERT_TRUE(screen_.WaitForSettle());
  ASSERT_TRUE(AnswerShowsWithTheCursorOnItsSecondDigit());
  ASSERT_NO_FATAL_FAILURE(OverwriteAndFinish());
}

// Stopped, the run gets no SIGWINCH: the shell has the terminal. After fg the answer goes on
// below what the shell wrote, at the terminal's new size.
TEST_P(ResizeE2eTest, WhileStoppedTheAnswerGoesOnBelowTheShellAtTheNewSize) {
  WriteDataFile(StopTestPort());
  screen_.PrefillLines(24, "$ dockward 5");
  PtyProgram program = Dockward();
  program.as_job = true;
  screen_.Start(program);
  pid_t job = -1;
  ASSERT_TRUE(WaitUntil(screen_, [&] { return (job = ChildOf(screen_.ChildPid())) > 0; }));
  ASSERT_TRUE(WaitForKeyWaits(screen_, 1)) << screen_.TrimmedScreenText();
  ASSERT_NO_FATAL_FAILURE(TypeAnAnswerAndMoveBack());
  kill(job, SIGTSTP);
  ASSERT_TRUE(WaitUntil(screen_, [&] { return ProcessState(job) == 'T'; }));
  screen_.WaitForSettle();

  screen_.Resize(GetParam().rows, GetParam().columns);
  screen_.Feed("\r\n[1]+  Stopped\r\n$ fg\r\n");
  const int key_waits = KeyWaits(screen_);
  const std::size_t written = screen_.TerminalOutput().size();
  kill(screen_.ChildPid(), kForegroundJob);

  ASSERT_TRUE(WaitForKeyWaits(screen_, key_waits + 1)) << screen_.TrimmedScreenText();
  // The new size is taken with the resume, in one redraw and one set-up.
  EXPECT_EQ(CountOf(std::string_view(screen_.TerminalOutput()).substr(written), kCursorRequest), 1);
  EXPECT_EQ(CountOf(std::string_view(screen_.TerminalOutput()).substr(written), kNoLineWrap), 1);
  const ScreenPosition cursor = screen_.Cursor();
  EXPECT_EQ(TrimRight(screen_.RowText(cursor.row - 1)), "$ fg") << screen_.TrimmedScreenText();
  EXPECT_EQ(TrimRight(screen_.RowText(cursor.row)), " > 12") << screen_.TrimmedScreenText();
  EXPECT_EQ(cursor.col, 5);
  const int row = cursor.row;
  TypeKeys("3", 1);
  EXPECT_TRUE(RowShows(screen_, row, {{" > ", 1}, {"13", 11}})) << screen_.TrimmedScreenText();
  TypeKeys(keys::kEnter, 1);
  ASSERT_TRUE(screen_.WaitForText(kCommandPrompt)) << screen_.TrimmedScreenText();
  EXPECT_EQ(screen_.Cursor().row, screen_.Rows() - 1) << screen_.TrimmedScreenText();
  EXPECT_TRUE(RowIsBlank(screen_, screen_.Rows())) << screen_.TrimmedScreenText();
  ASSERT_NO_FATAL_FAILURE(QuitWithOnlyTheOreOnHandChangedTo(13));
}

INSTANTIATE_TEST_SUITE_P(NewSizes, ResizeE2eTest, ::testing::ValuesIn(kNewSizes),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// SIGSTOP leaves the run the terminal's foreground, so the resize's signal waits for it, and
// comes with SIGCONT: one redraw takes both, at the new size.
class StoppedInTheForegroundE2eTest : public ResizingTest {};

TEST_F(StoppedInTheForegroundE2eTest, AResizeComesWithTheResumeInOneRedraw) {
  ASSERT_NO_FATAL_FAILURE(StartBelowTheShellAndAnswer());
  screen_.Signal(SIGSTOP);
  ASSERT_TRUE(WaitUntil(screen_, [&] { return ProcessState(screen_.ChildPid()) == 'T'; }));
  screen_.Resize(30, 80);
  const int key_waits = KeyWaits(screen_);
  const std::size_t written = screen_.TerminalOutput().size();

  screen_.Signal(SIGCONT);

  ASSERT_TRUE(WaitForKeyWaits(screen_, key_waits + 1)) << screen_.TrimmedScreenText();
  ASSERT_TRUE(screen_.WaitForSettle());
  EXPECT_EQ(CountOf(std::string_view(screen_.TerminalOutput()).substr(written), kCursorRequest), 1);
  EXPECT_EQ(CountOf(std::string_view(screen_.TerminalOutput()).substr(written), kNoLineWrap), 1);
  ASSERT_TRUE(AnswerShowsWithTheCursorOnItsSecondDigit());
  ASSERT_NO_FATAL_FAILURE(OverwriteAndFinish());
}

// ---------------------------------------------------------------------------------------------
// Two resizes close together, then a key at once: the key is drawn only once both have been
// handled, where the answer stands at the last size.

struct TwoResizes {
  int first_rows;
  int second_rows;
  int gap_ms;
};

void PrintTo(const TwoResizes& resizes, std::ostream* os) {
  *os << resizes.first_rows << " then " << resizes.second_rows << " rows " << resizes.gap_ms
      << " ms apart";
}

class TwoResizesE2eTest : public ResizingTest, public ::testing::WithParamInterface<TwoResizes> {};

TEST_P(TwoResizesE2eTest, TheNextKeyIsDrawnWhereTheAnswerStands) {
  const TwoResizes& resizes = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartBelowTheShellAndAnswer());

  screen_.Resize(resizes.first_rows, 80);
  if (resizes.gap_ms > 0) {
    screen_.Pause(resizes.gap_ms);
  }
  screen_.Resize(resizes.second_rows, 80);
  const int key_waits = KeyWaits(screen_);
  screen_.Type(keys::kBackspace);

  ASSERT_TRUE(WaitForKeyWaits(screen_, key_waits + 1)) << screen_.TrimmedScreenText();
  ASSERT_NO_FATAL_FAILURE(FinishWithTheAnswerTwo());
}

// The terminal takes a new size once the program has written a key's echo and before it has
// drawn it, as an emulator busy with its window does: the program knew of no resize, and the
// echo still lands on the answer's row, wherever the resize moved that row. A resize handled
// before it leaves the program knowing where the cursor stands all the same.
class LateResizeE2eTest : public ResizingTest, public ::testing::WithParamInterface<NewSize> {};

TEST_P(LateResizeE2eTest, AfterAKeysEchoWasWrittenTheEchoLandsOnTheAnswer) {
  ASSERT_NO_FATAL_FAILURE(StartBelowTheShellAndAnswer());
  screen_.Resize(22, 80);
  ASSERT_TRUE(screen_.WaitForSettle());
  const int key_waits = KeyWaits(screen_);

  // Typed past the emulator, which reads the echo only after the resize.
  ASSERT_EQ(write(screen_.MasterFd(), keys::kBackspace.data(), keys::kBackspace.size()),
            static_cast<ssize_t>(keys::kBackspace.size()));
  pollfd echo{screen_.MasterFd(), POLLIN, 0};
  ASSERT_EQ(poll(&echo, 1, 5000), 1) << "no echo of the key";
  screen_.Resize(GetParam().rows, GetParam().columns);

  ASSERT_TRUE(WaitForKeyWaits(screen_, key_waits + 1)) << screen_.TrimmedScreenText();
  ASSERT_NO_FATAL_FAILURE(FinishWithTheAnswerTwo());
}

INSTANTIATE_TEST_SUITE_P(NewSizes, LateResizeE2eTest,
                         ::testing::Values(NewSize{"Taller", 30, 80}, NewSize{"Shorter", 18, 80}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// A storm of resizes with a key typed right after each, none waiting for the program: resizes
// land while it handles one, while it draws a key and after it wrote one, and the screen ends as
// a run started at the last size shows it, the question above the answer, and the answer is
// what was typed.
class ResizeStormE2eTest : public ResizingTest {};

TEST_F(ResizeStormE2eTest, WithTypingEndsAsAtTheLastSize) {
  WriteDataFile(StopTestPort());
  screen_.PrefillLines(24, "$ dockward 5");
  StartAtPrompt();
  TypeLine("e");
  TypeKeys("12", 2);
  int step = 0;
  for (const int rows : {20, 30, 18, 26, 22, 28, 19, 24}) {
    screen_.Resize(rows, 80);
    screen_.Type(++step % 2 == 1 ? std::string_view("4") : keys::kBackspace);
  }

  ASSERT_TRUE(WaitUntil(screen_, [&] {
    return screen_.WaitForSettle() && TrimRight(screen_.RowText(screen_.Cursor().row)) == " > 12";
  })) << screen_.TrimmedScreenText();
  const int row = screen_.Cursor().row;
  EXPECT_EQ(screen_.Cursor().col, 6);
  EXPECT_EQ(TrimRight(screen_.RowText(row - 3)), std::string(kCommandPrompt) + "e")
      << screen_.TrimmedScreenText();
  TypeKeys(keys::kEnter, 1);
  ASSERT_TRUE(screen_.WaitForText(kCommandPrompt)) << screen_.TrimmedScreenText();
  EXPECT_EQ(screen_.Cursor().row, 23) << screen_.TrimmedScreenText();
  EXPECT_EQ(TrimRight(screen_.RowText(24)), "$ dockward 5") << screen_.TrimmedScreenText();
  EXPECT_EQ(LastRowStartingWith(screen_, "[E] Ore On Hand : 12 "), 12)
      << screen_.TrimmedScreenText();
  ASSERT_NO_FATAL_FAILURE(QuitWithOnlyTheOreOnHandChangedTo(12));
}

INSTANTIATE_TEST_SUITE_P(Gaps, TwoResizesE2eTest, ::testing::ValuesIn([] {
                           std::vector<TwoResizes> cases;
                           for (const auto& [first, second] :
                                {std::pair{20, 30}, std::pair{21, 22}, std::pair{15, 16}}) {
                             for (int gap_ms : {0, 50, 100}) {
                               cases.push_back({first, second, gap_ms});
                             }
                           }
                           return cases;
                         }()),
                         [](const auto& case_info) {
                           const TwoResizes& resizes = case_info.param;
                           return std::to_string(resizes.first_rows) + "Then" +
                                  std::to_string(resizes.second_rows) + "RowsApart" +
                                  std::to_string(resizes.gap_ms) + "Ms";
                         });

} // namespace
} // namespace dockward::test
