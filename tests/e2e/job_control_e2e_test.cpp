// Stopped from outside in the middle of an answer and continued: while the run is stopped the
// terminal is as the shell had it, and when it goes on the line being typed goes on too.

#include "e2e/dockward_fixture.h"
#include "e2e/processes.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace dockward::test {
namespace {

class JobControlE2eTest : public DockwardTest {
protected:
  // The program waits for the fuel ore's amount with 9 typed, the field edit's question above.
  void TypeHalfAnAnswer() {
    ASSERT_TRUE(WaitForKeyWaits(screen_, 1)) << screen_.TrimmedScreenText();
    TypeLine("e");
    TypeKeys("9", 1);
    ASSERT_NE(screen_.SttySettings(), screen_.SttySettingsAtStart());
  }

  ::testing::AssertionResult StopsWithTheTerminalAsItWas(pid_t pid) {
    if (!WaitUntil(screen_, [&] { return ProcessState(pid) == 'T'; })) {
      return ::testing::AssertionFailure() << "the program did not stop";
    }
    screen_.WaitForSettle();
    if (screen_.SttySettings() != screen_.SttySettingsAtStart()) {
      return ::testing::AssertionFailure() << "the terminal's modes are the program's";
    }
    if (!screen_.CursorVisible() || screen_.CursorShape() != CursorStyle::kBlock) {
      return ::testing::AssertionFailure() << "the cursor is not as it was";
    }
    return ::testing::AssertionSuccess();
  }

  // The terminal is in the program's modes again and a key is awaited: the cursor has been
  // shown key_waits times since the start.
  ::testing::AssertionResult TakesTheTerminalAgain(int key_waits) {
    if (!WaitForKeyWaits(screen_, key_waits)) {
      return ::testing::AssertionFailure() << "no key is awaited:\n" << screen_.TrimmedScreenText();
    }
    if (screen_.SttySettings() == screen_.SttySettingsAtStart()) {
      return ::testing::AssertionFailure() << "the terminal is not in the program's modes";
    }
    return ::testing::AssertionSuccess();
  }

  // Finishes the answer as 98 and quits; only the fuel ore on hand has changed.
  void FinishTheEdit() {
    TypeLine("8");
    ASSERT_TRUE(screen_.WaitForText("[E] Ore On Hand : 98 ")) << screen_.TrimmedScreenText();
    ASSERT_TRUE(screen_.WaitForText(kCommandPrompt));
    // The text area scrolls above the last row again.
    EXPECT_TRUE(RowIsBlank(screen_, PtyScreen::kRows)) << screen_.TrimmedScreenText();
    ASSERT_NO_FATAL_FAILURE(QuitWithOnlyTheOreOnHandChangedTo(98));
  }

  // SIGSTOP, which no handler sees, and SIGCONT once the run has stopped: nothing wrote
  // meanwhile, so the answer goes on in place, the cursor where it was.
  void SigstopAndSigcont() {
    const ScreenPosition cursor = screen_.Cursor();
    const int key_waits = KeyWaits(screen_);
    screen_.Signal(SIGSTOP);
    ASSERT_TRUE(WaitUntil(screen_, [&] { return ProcessState(screen_.ChildPid()) == 'T'; }));
    screen_.Signal(SIGCONT);
    ASSERT_TRUE(TakesTheTerminalAgain(key_waits + 1));
    EXPECT_EQ(screen_.Cursor(), cursor);
  }

  // How often the screen has been set up for the run since the output's position from: once
  // at each resume.
  int SetUpsSince(std::size_t from) const {
    return CountOf(std::string_view(screen_.TerminalOutput()).substr(from), kNoLineWrap);
  }

  static constexpr std::string_view kNoLineWrap = "\x1b[?7l";
};

// ---------------------------------------------------------------------------------------------
// Under a shell with job control, as an operator's: the shell reports the stop, reads a line
// and continues the program with fg.

struct StopSignal {
  const char* name;
  int number;
};

void PrintTo(const StopSignal& signal, std::ostream* os) {
  *os << signal.name;
}

class StopFromOutsideE2eTest : public JobControlE2eTest,
                               public ::testing::WithParamInterface<StopSignal> {};

TEST_P(StopFromOutsideE2eTest, LeavesTheTerminalToTheShellAndTheAnswerGoesOnAfterFg) {
  WriteDataFile(StopTestPort());
  PtyProgram shell({"/bin/bash", "--norc", "--noprofile", "-c", R"(set -m; "$0" 5; read -r; fg)",
                    DOCKWARD_BINARY});
  shell.working_directory = dir_.Path();
  screen_.Start(shell);
  ASSERT_NO_FATAL_FAILURE(TypeHalfAnAnswer());
  const pid_t program = ChildOf(screen_.ChildPid());
  ASSERT_GT(program, 0);

  kill(program, GetParam().number);

  ASSERT_TRUE(StopsWithTheTerminalAsItWas(program));
  const int key_waits = KeyWaits(screen_);
  screen_.Type("\r");
  ASSERT_TRUE(TakesTheTerminalAgain(key_waits + 1));
  // The shell wrote below the answer meanwhile: the question and the answer go on below it.
  const ScreenPosition cursor = screen_.Cursor();
  EXPECT_EQ(TrimRight(screen_.RowText(cursor.row)), " > 9") << screen_.TrimmedScreenText();
  EXPECT_EQ(cursor.col, 5);
  ASSERT_NO_FATAL_FAILURE(FinishTheEdit());
}

INSTANTIATE_TEST_SUITE_P(Signals, StopFromOutsideE2eTest,
                         ::testing::Values(StopSignal{"Sigtstp", SIGTSTP},
                                           StopSignal{"Sigttin", SIGTTIN},
                                           StopSignal{"Sigttou", SIGTTOU}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// ---------------------------------------------------------------------------------------------
// Stops that no handler sees, and stops that the system drops.

// SIGSTOP can't be caught: the terminal stays in the program's modes while it is stopped, and
// is set up again when it continues. Nothing wrote meanwhile, so the answer goes on in place.
TEST_F(JobControlE2eTest, AfterSigstopAndSigcontTheAnswerGoesOnInPlace) {
  WriteDataFile(StopTestPort());
  Start();
  ASSERT_NO_FATAL_FAILURE(TypeHalfAnAnswer());
  const std::size_t written = screen_.TerminalOutput().size();

  ASSERT_NO_FATAL_FAILURE(SigstopAndSigcont());

  EXPECT_TRUE(RowShows(screen_, screen_.Cursor().row, {{" > ", 1}, {"9", 11}}));
  EXPECT_EQ(SetUpsSince(written), 1);
  ASSERT_NO_FATAL_FAILURE(FinishTheEdit());
}

// The cursor moved back into the answer is still where the next key lands after the resume.
TEST_F(JobControlE2eTest, AfterAResumeTheCursorStaysInsideTheAnswer) {
  WriteDataFile(StopTestPort());
  Start();
  ASSERT_NO_FATAL_FAILURE(TypeHalfAnAnswer());
  TypeKeys(std::string(keys::kLeft) + "1" + std::string(keys::kLeft), 3);
  const ScreenPosition cursor = screen_.Cursor();

  ASSERT_NO_FATAL_FAILURE(SigstopAndSigcont());

  TypeKeys("9", 1);
  EXPECT_TRUE(RowShows(screen_, cursor.row, {{" > ", 1}, {"9", 11}}));
  ASSERT_NO_FATAL_FAILURE(FinishTheEdit());
}

// A process group that no shell could continue is not stopped by the system: the program, the
// leader of the terminal's session here, puts the terminal back and takes it again at once. The
// line was ended for a shell's report, so the answer goes on below, behind its question.
TEST_F(JobControlE2eTest, AStopThatTheSystemDropsLeavesTheAnswerGoingOn) {
  WriteDataFile(StopTestPort());
  Start();
  ASSERT_NO_FATAL_FAILURE(TypeHalfAnAnswer());
  const ScreenPosition cursor = screen_.Cursor();
  const int key_waits = KeyWaits(screen_);

  screen_.Signal(SIGTSTP);

  // The cursor was shown once as the terminal was put back, and once for the next key.
  ASSERT_TRUE(TakesTheTerminalAgain(key_waits + 2));
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{cursor.row + 1, cursor.col}));
  EXPECT_TRUE(RowShows(screen_, cursor.row + 1, {{" > ", 1}, {"9", 11}}));
  ASSERT_NO_FATAL_FAILURE(FinishTheEdit());
}

// ---------------------------------------------------------------------------------------------
// As a job of the harness's shell, every way back: the shell takes the terminal when the job
// stops and gives it back with fg; bg and a SIGCONT from elsewhere continue the job in the
// background, where it must leave the terminal to the shell and stop again before it waits for
// a key, so that the shell's fg continues it.

enum class Step {
  kBackground,          // bg
  kContinueFromOutside, // kill -CONT from elsewhere, while the shell keeps the terminal
  kTypeAtTheShell,      // a line typed at the shell, which the stopped job leaves to it
};

struct WayBack {
  const char* name;
  int stop_signal;
  std::vector<Step> steps;
  // How many lines the shell writes before fg; 30 leave the cursor on the last row.
  int shell_lines = 1;
  // Whether the shell ends its last line, or leaves the cursor behind it.
  bool fg_ends_its_line = true;
};

void PrintTo(const WayBack& way, std::ostream* os) {
  *os << way.name;
}

class ResumeE2eTest : public JobControlE2eTest, public ::testing::WithParamInterface<WayBack> {
protected:
  void StartAsJob(Redirection input = Redirection::Terminal()) {
    WriteDataFile(StopTestPort());
    PtyProgram program = Dockward();
    program.as_job = true;
    program.stdin_from = std::move(input);
    screen_.Start(program);
    ASSERT_TRUE(WaitUntil(screen_, [&] { return (job_ = ChildOf(screen_.ChildPid())) > 0; }));
  }

  ::testing::AssertionResult Stops() {
    if (!WaitUntil(screen_, [&] { return ProcessState(job_) == 'T'; })) {
      return ::testing::AssertionFailure() << "the program did not stop";
    }
    screen_.WaitForSettle();
    return ::testing::AssertionSuccess();
  }

  // Continued in the background, the program runs, writes nothing, sets no modes and stops
  // again.
  void StopsAgainInTheBackground(const std::string& modes, long switches) {
    const std::size_t written = screen_.TerminalOutput().size();
    ASSERT_TRUE(WaitUntil(screen_, [&] {
      return ContextSwitches(job_) != switches && ProcessState(job_) == 'T';
    })) << "not stopped again";
    screen_.Pause(100);
    EXPECT_EQ(ProcessState(job_), 'T');
    EXPECT_EQ(screen_.TerminalOutput().size(), written) << "written in the background";
    EXPECT_EQ(screen_.SttySettings(), modes) << "modes set in the background";
  }

  void Take(Step step, const std::string& modes) {
    const long switches = ContextSwitches(job_);
    switch (step) {
    case Step::kBackground:
      screen_.Feed("$ bg\r\n");
      kill(screen_.ChildPid(), kBackgroundJob);
      StopsAgainInTheBackground(modes, switches);
      return;
    case Step::kContinueFromOutside:
      kill(job_, SIGCONT);
      StopsAgainInTheBackground(modes, switches);
      return;
    case Step::kTypeAtTheShell:
      // The shell reads the line (in its own modes the terminal echoes it).
      screen_.Type("ls\r");
      ASSERT_TRUE(Stops());
      FlushTypedInput();
      return;
    }
  }

  // What the shell read from the terminal is gone from it.
  void FlushTypedInput() {
    const int terminal = OpenTheShellsTerminal();
    ASSERT_GE(terminal, 0);
    tcflush(terminal, TCIFLUSH);
    close(terminal);
  }

  // No echo and no lines, as a shell's line editor reads its keys.
  void SetModesAsALineEditingShell() {
    const int terminal = OpenTheShellsTerminal();
    ASSERT_GE(terminal, 0);
    termios modes{};
    ASSERT_EQ(tcgetattr(terminal, &modes), 0);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    ASSERT_EQ(tcsetattr(terminal, TCSANOW, &modes), 0);
    close(terminal);
  }

  int OpenTheShellsTerminal() const {
    return open(("/proc/" + std::to_string(screen_.ChildPid()) + "/fd/0").c_str(),
                O_RDWR | O_NOCTTY);
  }

  // The shell's report of the stop, what it writes before fg, and fg: the cursor is left at the
  // start of the row below "$ fg", or behind it, where the shell's lines may have scrolled it to
  // the last row.
  void ShellWritesAndGivesTheTerminalBack(int lines, bool fg_ends_its_line = true) {
    std::string shell = "\r\n[1]+  Stopped\r\n";
    for (int line = 1; line < lines; ++line) {
      shell += std::to_string(line) + "\r\n";
    }
    screen_.Feed(shell + (fg_ends_its_line ? "$ fg\r\n" : "$ fg"));
    kill(screen_.ChildPid(), kForegroundJob);
  }

  // The job is the shell's child: ended first, it is reaped by the shell, which then ends too
  // and is reaped here, also when a test gave up half-way.
  void TearDown() override {
    if (job_ > 0) {
      kill(-job_, SIGKILL);
      screen_.WaitForExit();
    }
  }

  pid_t job_ = -1;
};

TEST_P(ResumeE2eTest, DrawsTheAnswerAgainBelowTheShellAndGoesOn) {
  const WayBack& way = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartAsJob());
  ASSERT_NO_FATAL_FAILURE(TypeHalfAnAnswer());
  const std::string program_modes = screen_.SttySettings();

  kill(job_, way.stop_signal);
  ASSERT_TRUE(Stops());
  // SIGSTOP gives the program no chance to put the terminal back.
  const std::string modes =
      way.stop_signal == SIGSTOP ? program_modes : screen_.SttySettingsAtStart();
  EXPECT_EQ(screen_.SttySettings(), modes);
  for (const Step step : way.steps) {
    ASSERT_NO_FATAL_FAILURE(Take(step, modes));
  }
  const int key_waits = KeyWaits(screen_);
  const std::size_t written = screen_.TerminalOutput().size();
  ShellWritesAndGivesTheTerminalBack(way.shell_lines, way.fg_ends_its_line);
  const int fg_row = LastRowStartingWith(screen_, "$ fg");

  ASSERT_TRUE(TakesTheTerminalAgain(key_waits + 1));
  EXPECT_EQ(SetUpsSince(written), 1);
  // The answer starts the row below fg, or the last row of the text area when that was below
  // it; the screen scrolled once for it then.
  const int row = std::min(fg_row + 1, PtyScreen::kRows - 1);
  EXPECT_EQ(TrimRight(screen_.RowText(row - 1)), "$ fg") << screen_.TrimmedScreenText();
  EXPECT_TRUE(RowShows(screen_, row, {{" > ", 1}, {"9", 11}})) << screen_.TrimmedScreenText();
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{row, 5}));
  EXPECT_TRUE(screen_.CursorVisible());
  EXPECT_EQ(screen_.SttySettings(), program_modes);
  ASSERT_NO_FATAL_FAILURE(FinishTheEdit());
}

INSTANTIATE_TEST_SUITE_P(
    WaysBack, ResumeE2eTest,
    ::testing::Values(
        WayBack{"SigtstpThenFg", SIGTSTP, {}},
        WayBack{"SigtstpThenFgWithTheCursorLeftOnTheLastRow", SIGTSTP, {}, 30},
        WayBack{"SigtstpThenFgWithTheCursorLeftBehindTheShellsText", SIGTSTP, {}, 1, false},
        WayBack{"SigtstpThenFgWithTheCursorLeftBehindTheShellsTextOnTheLastRow",
                SIGTSTP,
                {},
                30,
                false},
        WayBack{"SigtstpThenBgThenFg", SIGTSTP, {Step::kBackground}},
        WayBack{"SigtstpThenBgThenKeysAtTheShellThenFg",
                SIGTSTP,
                {Step::kBackground, Step::kTypeAtTheShell}},
        WayBack{"SigstopThenKillContThenKeysAtTheShellThenFg",
                SIGSTOP,
                {Step::kContinueFromOutside, Step::kTypeAtTheShell}},
        WayBack{"SigttinThenKillContThenFg", SIGTTIN, {Step::kContinueFromOutside}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Each stop puts the terminal back, not only the first, and the shell goes on in its own
// colours on a row of its own.
TEST_F(ResumeE2eTest, EveryStopLeavesTheTerminalToTheShell) {
  ASSERT_NO_FATAL_FAILURE(StartAsJob());
  ASSERT_NO_FATAL_FAILURE(TypeHalfAnAnswer());
  for (int stop = 1; stop <= 2; ++stop) {
    kill(job_, SIGTSTP);
    ASSERT_TRUE(StopsWithTheTerminalAsItWas(job_)) << "stop " << stop;
    // The line is ended for the shell's report.
    EXPECT_EQ(screen_.Cursor().col, 1) << "stop " << stop;
    screen_.Feed("x");
    EXPECT_EQ(screen_.CellAt(screen_.Cursor().row, screen_.Cursor().col - 1).fg_index, -1)
        << "stop " << stop;
    const int key_waits = KeyWaits(screen_);
    ShellWritesAndGivesTheTerminalBack(1);
    ASSERT_TRUE(TakesTheTerminalAgain(key_waits + 1)) << "stop " << stop;
  }
  ASSERT_NO_FATAL_FAILURE(FinishTheEdit());
}

// The terminal taken from the run without a stop, as tcsetpgrp from elsewhere does: a stop
// then finds the run in the background, where the terminal is the shell's to set.
TEST_F(ResumeE2eTest, AStopInTheBackgroundLeavesTheTerminalAlone) {
  ASSERT_NO_FATAL_FAILURE(StartAsJob());
  ASSERT_NO_FATAL_FAILURE(TypeHalfAnAnswer());
  const std::string program_modes = screen_.SttySettings();
  kill(screen_.ChildPid(), kTakeTheTerminal);
  ASSERT_TRUE(WaitUntil(screen_, [&] { return TerminalForeground(job_) == screen_.ChildPid(); }));
  screen_.WaitForSettle();
  const std::size_t written = screen_.TerminalOutput().size();

  kill(job_, SIGTSTP);

  ASSERT_TRUE(Stops());
  EXPECT_EQ(screen_.TerminalOutput().size(), written) << "written from the background";
  EXPECT_EQ(screen_.SttySettings(), program_modes) << "modes set from the background";
}

// A signal that ends a run left stopped puts nothing back: the shell has set its own modes
// meanwhile, and they stay.
TEST_F(ResumeE2eTest, ASignalThatEndsAStoppedRunLeavesTheShellsModes) {
  ASSERT_NO_FATAL_FAILURE(StartAsJob());
  ASSERT_NO_FATAL_FAILURE(TypeHalfAnAnswer());
  kill(job_, SIGTSTP);
  ASSERT_TRUE(StopsWithTheTerminalAsItWas(job_));
  ASSERT_NO_FATAL_FAILURE(SetModesAsALineEditingShell());
  const std::string shell_modes = screen_.SttySettings();
  ASSERT_NE(shell_modes, screen_.SttySettingsAtStart());
  const std::size_t written = screen_.TerminalOutput().size();

  kill(job_, SIGTERM);
  kill(job_, SIGCONT);

  EXPECT_EQ(screen_.WaitForExit(), 128 + SIGTERM);
  job_ = -1;
  EXPECT_EQ(screen_.TerminalOutput().size(), written) << "written after the stop";
  EXPECT_EQ(screen_.SttySettings(), shell_modes);
}

// A stop at "Hit any key to return to system" ends no run: after fg the request stands below
// the shell's lines with the cursor behind it, and the run ends at the key.
TEST_F(ResumeE2eTest, TheWaitForTheLastKeyGoesOnAfterAStop) {
  ASSERT_NO_FATAL_FAILURE(StartAsJob());
  ASSERT_TRUE(WaitForKeyWaits(screen_, 1)) << screen_.TrimmedScreenText();
  screen_.Type(keys::kCtrlC);
  ASSERT_TRUE(screen_.WaitForText("Hit any key to return to system"));
  // Past the pause, which throws keys away.
  screen_.Pause(700);

  kill(job_, SIGTSTP);
  ASSERT_TRUE(StopsWithTheTerminalAsItWas(job_));
  const int key_waits = KeyWaits(screen_);
  ShellWritesAndGivesTheTerminalBack(1);

  ASSERT_TRUE(TakesTheTerminalAgain(key_waits + 1));
  const int row = LastRowStartingWith(screen_, "$ fg") + 1;
  EXPECT_EQ(TrimRight(screen_.RowText(row)), "Hit any key to return to system")
      << screen_.TrimmedScreenText();
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{row, 32}));
  EXPECT_TRUE(screen_.CursorVisible());
  EXPECT_EQ(screen_.WaitForExit(300), PtyScreen::kStillRunning) << "the run ended without a key";
  screen_.Type("x");
  EXPECT_EQ(screen_.WaitForExit(), 0);
}

// The keys come from a pipe and the screen is the terminal: Ctrl-Z on the terminal stops the
// run, the shell fills the screen, and after fg the output scrolls above the last row again.
TEST_F(ResumeE2eTest, WithRedirectedInputTheScreenScrollsAfterFgAsBefore) {
  ASSERT_NO_FATAL_FAILURE(StartAsJob(Redirection::Pipe()));
  screen_.WriteStdin("e\n12");
  ASSERT_TRUE(screen_.WaitForText(" > 12")) << screen_.TrimmedScreenText();
  screen_.Type("\x1a");
  ASSERT_TRUE(Stops());
  EXPECT_EQ(screen_.SttySettings(), screen_.SttySettingsAtStart());
  ShellWritesAndGivesTheTerminalBack(30);
  ASSERT_TRUE(WaitUntil(screen_, [&] { return ProcessState(job_) != 'T'; }));
  ASSERT_TRUE(WaitUntil(screen_, [&] { return !screen_.Echoes(); }));

  screen_.WriteStdin("3\nq\n");
  screen_.CloseStdin();
  ASSERT_EQ(screen_.WaitForExit(), 0) << screen_.TrimmedScreenText();

  // Every row that has been shown since fg, the ones scrolled off the top included: the whole
  // answer on the row below fg, then the record, each line on a row of its own.
  std::vector<std::string> rows;
  for (const std::string& row : screen_.ScrolledOffRows()) {
    rows.push_back(TrimRight(row));
  }
  for (int row = 1; row <= PtyScreen::kRows; ++row) {
    rows.push_back(TrimRight(screen_.RowText(row)));
  }
  const auto fg = std::find(rows.begin(), rows.end(), "$ fg");
  ASSERT_NE(fg, rows.end()) << screen_.TrimmedScreenText();
  const std::vector<std::string> after_fg(fg + 1, rows.end());
  ASSERT_GE(after_fg.size(), 20U) << screen_.TrimmedScreenText();
  EXPECT_EQ(after_fg[0], " > 123") << screen_.TrimmedScreenText();
  EXPECT_EQ(after_fg[1], "") << screen_.TrimmedScreenText();
  EXPECT_EQ(after_fg[2], "[A] PortName : Alpha Base") << screen_.TrimmedScreenText();
  EXPECT_EQ(after_fg[6], "[E] Ore On Hand : 123") << screen_.TrimmedScreenText();
  EXPECT_TRUE(RowIsBlank(screen_, PtyScreen::kRows)) << screen_.TrimmedScreenText();
  EXPECT_TRUE(OnlyTheOreOnHandChangedTo(123));
}

} // namespace
} // namespace dockward::test
