// Stopped from outside in the middle of an answer and continued: while the run is stopped the
// terminal is as the shell had it, and when it goes on the line being typed goes on too.

#include "e2e/dockward_fixture.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <vector>

namespace dockward::test {
namespace {

PortFields Port() {
  PortFields port;
  port.name = "Alpha Base";
  port.on_hand = {100, 200, 300};
  port.production = {50, 60, 70};
  port.price_change = {5, 7, 9};
  return port;
}

// The state letter of a process as the system shows it: R, S, T for stopped, ...; nothing
// when there is no such process.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t name_end = line.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= line.size() ? '\0' : line[name_end + 2];
}

// The first child of pid; -1 while it has none.
pid_t ChildOf(pid_t pid) {
  const std::string id = std::to_string(pid);
  std::ifstream children("/proc/" + id + "/task/" + id + "/children");
  pid_t child = -1;
  children >> child;
  return child;
}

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
    screen_.Type("q\r");
    ASSERT_EQ(screen_.WaitForExit(), 0) << screen_.TrimmedScreenText();
    PortFields edited = Port();
    edited.on_hand[0] = 98;
    EXPECT_EQ(DiffRanges(DataFileBuilder().SetPort(kPort, edited).Build(), DataFileBytes()),
              std::vector<std::size_t>{});
  }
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
  WriteDataFile(Port());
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
  // The shell wrote below the answer meanwhile: the answer goes on below what it wrote.
  const ScreenPosition cursor = screen_.Cursor();
  EXPECT_EQ(TrimRight(screen_.RowText(cursor.row)), "9") << screen_.TrimmedScreenText();
  EXPECT_EQ(cursor.col, 2);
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
  WriteDataFile(Port());
  Start();
  ASSERT_NO_FATAL_FAILURE(TypeHalfAnAnswer());
  const ScreenPosition cursor = screen_.Cursor();
  const int key_waits = KeyWaits(screen_);

  screen_.Signal(SIGSTOP);
  ASSERT_TRUE(WaitUntil(screen_, [&] { return ProcessState(screen_.ChildPid()) == 'T'; }));
  screen_.Signal(SIGCONT);

  ASSERT_TRUE(TakesTheTerminalAgain(key_waits + 1));
  EXPECT_EQ(screen_.Cursor(), cursor);
  EXPECT_TRUE(RowShows(screen_, cursor.row, {{" > ", 1}, {"9", 11}}));
  ASSERT_NO_FATAL_FAILURE(FinishTheEdit());
}

// A process group that no shell could continue is not stopped by the system: the program, the
// leader of the terminal's session here, puts the terminal back and takes it again at once.
TEST_F(JobControlE2eTest, AStopThatTheSystemDropsLeavesTheAnswerGoingOn) {
  WriteDataFile(Port());
  Start();
  ASSERT_NO_FATAL_FAILURE(TypeHalfAnAnswer());
  const ScreenPosition cursor = screen_.Cursor();
  const int key_waits = KeyWaits(screen_);

  screen_.Signal(SIGTSTP);

  // The cursor was shown once as the terminal was put back, and once for the next key.
  ASSERT_TRUE(TakesTheTerminalAgain(key_waits + 2));
  EXPECT_EQ(screen_.Cursor(), cursor);
  ASSERT_NO_FATAL_FAILURE(FinishTheEdit());
}

} // namespace
} // namespace dockward::test
