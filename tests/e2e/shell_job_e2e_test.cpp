// dockward as a job of a real interactive shell with job control, bash and zsh, in the
// pseudo-terminal: the test types into the shell as a person does (the command, fg, bg, a line
// at the shell, the shell's suspend key) and stops or continues the job from elsewhere as
// another terminal would. Every way back ends with the half answer going on where the program
// now stands, the edit written and no process left but the shell.

#include "e2e/dockward_fixture.h"
#include "e2e/processes.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace dockward::test {
namespace {

constexpr std::string_view kShellPrompt = "shell$ ";

// Each with nothing of the user's set-up and the prompt above; zsh also without the mark it
// writes where a command's output did not end its line.
struct Shell {
  const char* name;
  std::vector<std::string> argv;
};

const Shell kBash{"Bash", {"bash", "--norc", "--noprofile", "-i"}};
const Shell kZsh{"Zsh", {"zsh", "-f", "+o", "promptsp", "-i"}};
// Debian's dash, which doesn't set its own modes back when a job stops.
const Shell kDash{"Dash", {"dash", "-i"}};

// The directory of the built dockward, so that the command typed is the one a person types.
std::string BinaryDirectory() {
  const std::string binary = DOCKWARD_BINARY;
  return binary.substr(0, binary.rfind('/'));
}

class ShellJobE2eTest : public DockwardTest {
protected:
  void StartShell(const Shell& shell) {
    WriteDataFile(StopTestPort());
    PtyProgram program(shell.argv);
    program.working_directory = dir_.Path();
    program.environment = {{"PS1", std::string(kShellPrompt)},
                           {"PATH", BinaryDirectory() + ":" + std::getenv("PATH")},
                           {"HISTFILE", ""},
                           {"ENV", ""}};
    screen_.Start(program);
    ASSERT_TRUE(WaitForPrompts(1)) << screen_.TrimmedScreenText();
  }

  int Prompts() const { return CountOf(screen_.TerminalOutput(), kShellPrompt); }
  ::testing::AssertionResult WaitForPrompts(int count) {
    if (WaitUntil(screen_, [&] { return Prompts() >= count; })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no shell prompt:\n" << screen_.TrimmedScreenText();
  }

  // A line typed at the shell's prompt, or the program's quit; the shell has run it, or seen the
  // program end, when it prompts again.
  void TypeAtTheShell(const std::string& line) {
    const int prompts = Prompts();
    screen_.Type(line + "\r");
    ASSERT_TRUE(WaitForPrompts(prompts + 1));
  }

  // A command of the shell's own, and a mark that it has run: a shell may report on a job after
  // its prompt, and zsh then does not write the prompt again. The mark as typed differs from
  // what echo writes.
  void RunAtTheShell(const std::string& command) {
    const std::string mark = "ran" + std::to_string(++commands_);
    screen_.Type(command + "; echo " + mark.substr(0, 3) + "\"\"" + mark.substr(3) + "\r");
    ASSERT_TRUE(WaitUntil(screen_, [&] { return LastRowStartingWith(screen_, mark) > 0; }))
        << screen_.TrimmedScreenText();
    ASSERT_TRUE(screen_.WaitForSettle());
  }

  // The program waits for the fuel ore's amount with 9 typed, the field edit's question above.
  void RunDockwardAndTypeHalfAnAnswer(const std::string& command = "dockward 5") {
    screen_.Type(command + "\r");
    ASSERT_TRUE(WaitForKeyWaits(screen_, 1)) << screen_.TrimmedScreenText();
    ASSERT_TRUE(WaitUntil(screen_, [&] { return (job_ = ChildOf(screen_.ChildPid())) > 0; }));
    TypeLine("e");
    TypeKeys("9", 1);
  }

  // The shell reports the stop in its own colours and prompts; the cursor is as it was.
  ::testing::AssertionResult StopsAndTheShellPrompts(int prompts, bool colour_put_back) {
    if (!WaitUntil(screen_, [&] { return ProcessState(job_) == 'T'; })) {
      return ::testing::AssertionFailure() << "the program did not stop";
    }
    if (!WaitForPrompts(prompts + 1)) {
      return ::testing::AssertionFailure() << "no prompt:\n" << screen_.TrimmedScreenText();
    }
    screen_.WaitForSettle();
    const int report = LastRowContaining(screen_, "dockward 5");
    if (report == 0) {
      return ::testing::AssertionFailure() << "no report:\n" << screen_.TrimmedScreenText();
    }
    // The shell names the job in its report, which may go on behind the half answer.
    const ScreenCell named =
        screen_.CellAt(report, static_cast<int>(screen_.RowText(report).find("dockward 5")) + 1);
    if (colour_put_back && named.fg_index != -1) {
      return ::testing::AssertionFailure()
             << "the shell writes in the program's colour: " << ::testing::PrintToString(named)
             << "\n"
             << screen_.TrimmedScreenText();
    }
    if (!screen_.CursorVisible()) {
      return ::testing::AssertionFailure() << "the cursor is hidden";
    }
    return ::testing::AssertionSuccess();
  }

  // After fg the answer is drawn again behind its question below what the shell wrote, and the
  // next key goes on
  // with it. A job that bash continued in the background and that stops again just as fg gives
  // it the terminal is reported stopped at once, as one stopped by a read from the background
  // would be; a person types fg again then, and so does the test, once, and says so.
  void TypeFgAndGoOn(const std::string& fg = "fg", const std::string& line_end = "\r") {
    const int key_waits = KeyWaits(screen_);
    const int prompts = Prompts();
    screen_.Type(fg + line_end);
    ASSERT_TRUE(
        WaitUntil(screen_, [&] { return KeyWaits(screen_) > key_waits || Prompts() > prompts; }))
        << "the program did not take the terminal again:\n"
        << screen_.TrimmedScreenText();
    if (KeyWaits(screen_) == key_waits) {
      std::cout << "[   NOTE   ] stopped again as fg gave it the terminal; fg once more\n";
      RecordProperty("fg_again", 1);
      screen_.Type(fg + line_end);
    }
    ASSERT_TRUE(WaitForKeyWaits(screen_, key_waits + 1))
        << "the program did not take the terminal again:\n"
        << screen_.TrimmedScreenText();
    ASSERT_TRUE(WaitUntil(screen_, [&] { return !screen_.Echoes(); }));
    const ScreenPosition cursor = screen_.Cursor();
    EXPECT_TRUE(RowShows(screen_, cursor.row, {{" > ", 1}, {"9", 11}}))
        << screen_.TrimmedScreenText();
    EXPECT_EQ(cursor.col, 5);
    // Below what fg wrote: on the next row, or one further where a shell whose line ends a
    // SIGSTOP left untranslated left the cursor behind its text.
    const int fg_report = LastRowContaining(screen_, "dockward 5");
    EXPECT_TRUE(fg_report == cursor.row - 1 || (line_end == "\n" && fg_report == cursor.row - 2 &&
                                                TrimRight(screen_.RowText(cursor.row - 1)).empty()))
        << screen_.TrimmedScreenText();
    EXPECT_TRUE(screen_.CursorVisible());
  }

  // Finishes the answer as 98 and quits; only the fuel ore on hand has changed, the program
  // ended with 0 and nothing but the shell is left.
  void FinishTheEditAndQuit() {
    TypeLine("8");
    ASSERT_TRUE(screen_.WaitForText("[E] Ore On Hand : 98 ")) << screen_.TrimmedScreenText();
    ASSERT_TRUE(screen_.WaitForText(kCommandPrompt));
    EXPECT_TRUE(RowIsBlank(screen_, screen_.Rows())) << screen_.TrimmedScreenText();
    ASSERT_NO_FATAL_FAILURE(TypeAtTheShell("q"));
    ASSERT_NO_FATAL_FAILURE(TypeAtTheShell("echo \"ended with $?\""));
    EXPECT_TRUE(screen_.WaitForText("ended with 0")) << screen_.TrimmedScreenText();
    EXPECT_TRUE(OnlyTheOreOnHandChangedTo(98));
    EXPECT_EQ(SessionMembers(screen_.ChildPid()), std::vector<pid_t>{screen_.ChildPid()});
  }

  static int LastRowContaining(const PtyScreen& screen, std::string_view text) {
    for (int row = screen.Rows(); row >= 1; --row) {
      if (screen.RowText(row).find(text) != std::string::npos) {
        return row;
      }
    }
    return 0;
  }

  pid_t job_ = -1;
  int commands_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Every way back, each a stop and what is done before fg.

enum class Step {
  kBackground,          // bg
  kContinueFromOutside, // kill -CONT from elsewhere, while the shell holds the terminal
  kLineAtTheShell,      // a command typed at the shell
  kFillTheScreen,       // enough lines from the shell to leave its prompt on the last row
};

struct WayBack {
  const char* name;
  int stop_signal;
  std::vector<Step> steps;
  // The ways that depend on what the shell knows run many times, side by side, so that a race
  // shows.
  bool racy = false;
};

struct ShellCase {
  Shell shell;
  WayBack way;
  int repeat = 0;
};

void PrintTo(const ShellCase& shell_case, std::ostream* os) {
  *os << shell_case.shell.name << " " << shell_case.way.name << " " << shell_case.repeat;
}

constexpr int kBashRepeats = 20;
constexpr int kZshRepeats = 5;

std::vector<ShellCase> ShellCases() {
  const std::vector<WayBack> ways = {
      {"SigtstpThenFg", SIGTSTP, {}},
      {"SigttinThenFg", SIGTTIN, {}},
      {"SigttouThenFg", SIGTTOU, {}},
      {"SigtstpThenLinesAtTheShellThenFgFromTheLastRow", SIGTSTP, {Step::kFillTheScreen}},
      {"SigtstpThenBgThenFg", SIGTSTP, {Step::kBackground}, true},
      {"SigtstpThenBgThenALineAtTheShellThenFg",
       SIGTSTP,
       {Step::kBackground, Step::kLineAtTheShell}},
      {"SigstopThenKillContThenFg", SIGSTOP, {Step::kContinueFromOutside}, true},
      {"SigstopThenKillContThenALineAtTheShellThenFg",
       SIGSTOP,
       {Step::kContinueFromOutside, Step::kLineAtTheShell}},
      {"SigttinThenKillContThenFg", SIGTTIN, {Step::kContinueFromOutside}, true},
  };
  std::vector<ShellCase> cases;
  for (const auto& [shell, repeats] : {std::pair{kBash, kBashRepeats}, {kZsh, kZshRepeats}}) {
    for (const WayBack& way : ways) {
      for (int repeat = 1; repeat <= (way.racy ? repeats : 1); ++repeat) {
        cases.push_back({shell, way, repeat});
      }
    }
  }
  return cases;
}

class ShellWayBackE2eTest : public ShellJobE2eTest,
                            public ::testing::WithParamInterface<ShellCase> {
protected:
  void Take(Step step) {
    switch (step) {
    case Step::kBackground:
      ASSERT_NO_FATAL_FAILURE(RunAtTheShell("bg"));
      return;
    case Step::kContinueFromOutside: {
      // The program runs, if only to stop again.
      const long switches = ContextSwitches(job_);
      kill(job_, SIGCONT);
      ASSERT_TRUE(WaitUntil(screen_, [&] { return ContextSwitches(job_) != switches; }));
      return;
    }
    case Step::kLineAtTheShell:
      ASSERT_NO_FATAL_FAILURE(RunAtTheShell("echo at the shell"));
      return;
    case Step::kFillTheScreen:
      ASSERT_NO_FATAL_FAILURE(RunAtTheShell("seq 30"));
      return;
    }
  }
};

TEST_P(ShellWayBackE2eTest, DrawsTheAnswerAgainBelowTheShellAndGoesOn) {
  const ShellCase& shell_case = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartShell(shell_case.shell));
  ASSERT_NO_FATAL_FAILURE(RunDockwardAndTypeHalfAnAnswer());

  const int prompts = Prompts();
  kill(job_, shell_case.way.stop_signal);
  // SIGSTOP gives the program no chance to put the terminal back.
  ASSERT_TRUE(StopsAndTheShellPrompts(prompts, shell_case.way.stop_signal != SIGSTOP));
  for (const Step step : shell_case.way.steps) {
    ASSERT_NO_FATAL_FAILURE(Take(step));
  }
  ASSERT_NO_FATAL_FAILURE(TypeFgAndGoOn());
  ASSERT_NO_FATAL_FAILURE(FinishTheEditAndQuit());
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellWayBackE2eTest, ::testing::ValuesIn(ShellCases()),
                         [](const auto& case_info) {
                           const ShellCase& shell_case = case_info.param;
                           return std::string(shell_case.shell.name) + shell_case.way.name +
                                  (shell_case.way.racy ? std::to_string(shell_case.repeat) : "");
                         });

// With SIGTTIN ignored, as a parent may leave it, the run continued by bg can't stop itself
// again: bash's fg of a job that it knows to be running then gives it the terminal and sends no
// SIGCONT, and the run finds itself in the foreground on its own.
TEST_F(ShellJobE2eTest, ARunThatCantStopAgainTakesTheTerminalThatFgGivesIt) {
  ASSERT_NO_FATAL_FAILURE(StartShell(kBash));
  ASSERT_NO_FATAL_FAILURE(RunAtTheShell("trap '' TTIN"));
  ASSERT_NO_FATAL_FAILURE(RunDockwardAndTypeHalfAnAnswer());
  const int prompts = Prompts();
  kill(job_, SIGTSTP);
  ASSERT_TRUE(StopsAndTheShellPrompts(prompts, true));
  ASSERT_NO_FATAL_FAILURE(RunAtTheShell("bg"));
  screen_.Pause(200);
  ASSERT_NE(ProcessState(job_), 'T');

  ASSERT_NO_FATAL_FAILURE(TypeFgAndGoOn());
  ASSERT_NO_FATAL_FAILURE(FinishTheEditAndQuit());
}

// ---------------------------------------------------------------------------------------------
// Keys from a named pipe, the screen the terminal: the terminal's suspend key is the shell's,
// and after fg the output scrolls above the last row again. Continued in the background by bg,
// the run reads on from the pipe as before; the next key after fg finds it in the foreground.

struct PipeCase {
  Shell shell;
  bool background_first;
};

void PrintTo(const PipeCase& pipe_case, std::ostream* os) {
  *os << pipe_case.shell.name << (pipe_case.background_first ? " bg" : "");
}

class ShellKeysFromAPipeE2eTest : public ShellJobE2eTest,
                                  public ::testing::WithParamInterface<PipeCase> {
protected:
  void TearDown() override {
    if (keys_ >= 0) {
      close(keys_);
    }
  }

  // Opened once the shell has opened its end for the program, which it does before starting it.
  void OpenKeys(const std::string& path) {
    ASSERT_TRUE(WaitUntil(screen_, [&] {
      keys_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return keys_ >= 0;
    }));
  }

  void WriteKeys(std::string_view keys) {
    ASSERT_EQ(write(keys_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  int keys_ = -1;
};

TEST_P(ShellKeysFromAPipeE2eTest, CtrlZStopsTheRunAndFgTakesItUp) {
  ASSERT_NO_FATAL_FAILURE(StartShell(GetParam().shell));
  const std::string keys = dir_.File("keys");
  ASSERT_EQ(mkfifo(keys.c_str(), 0600), 0);
  screen_.Type("dockward 5 < keys\r");
  ASSERT_NO_FATAL_FAILURE(OpenKeys(keys));
  ASSERT_NO_FATAL_FAILURE(WriteKeys("e\r12"));
  ASSERT_TRUE(screen_.WaitForText(" > 12")) << screen_.TrimmedScreenText();
  ASSERT_TRUE(WaitUntil(screen_, [&] { return (job_ = ChildOf(screen_.ChildPid())) > 0; }));

  const int prompts = Prompts();
  screen_.Type("\x1a");
  ASSERT_TRUE(StopsAndTheShellPrompts(prompts, true));
  if (GetParam().background_first) {
    ASSERT_NO_FATAL_FAILURE(RunAtTheShell("bg"));
  }
  ASSERT_NO_FATAL_FAILURE(RunAtTheShell("seq 30"));
  screen_.Type("fg\r");
  ASSERT_TRUE(WaitUntil(screen_, [&] { return ProcessState(job_) != 'T'; }));
  // A person types on once the shell has said what it continued.
  ASSERT_TRUE(screen_.WaitForSettle());
  ASSERT_NO_FATAL_FAILURE(WriteKeys("3"));
  ASSERT_TRUE(WaitUntil(screen_, [&] { return !screen_.Echoes(); }))
      << "the program did not take the terminal again";

  ASSERT_NO_FATAL_FAILURE(WriteKeys("\rq\r"));
  close(keys_);
  keys_ = -1;
  ASSERT_TRUE(WaitForPrompts(Prompts() + 1));
  ASSERT_TRUE(screen_.WaitForText("[E] Ore On Hand : 123 ")) << screen_.TrimmedScreenText();
  const int answer = LastRowStartingWith(screen_, " > 123");
  ASSERT_GT(answer, 0) << screen_.TrimmedScreenText();
  EXPECT_NE(screen_.RowText(answer - 1).find("dockward 5"), std::string::npos)
      << screen_.TrimmedScreenText();
  ASSERT_NO_FATAL_FAILURE(TypeAtTheShell("echo \"ended with $?\""));
  EXPECT_TRUE(screen_.WaitForText("ended with 0")) << screen_.TrimmedScreenText();
  EXPECT_TRUE(OnlyTheOreOnHandChangedTo(123));
  EXPECT_EQ(SessionMembers(screen_.ChildPid()), std::vector<pid_t>{screen_.ChildPid()});
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellKeysFromAPipeE2eTest,
                         ::testing::Values(PipeCase{kBash, false}, PipeCase{kBash, true},
                                           PipeCase{kZsh, false}, PipeCase{kZsh, true}),
                         [](const auto& case_info) {
                           return std::string(case_info.param.shell.name) +
                                  (case_info.param.background_first ? "ThroughBg" : "");
                         });

// ---------------------------------------------------------------------------------------------
// A run that no shell can continue any more: its parent gone, its process group is orphaned,
// and bash has taken the terminal back. Stopped and continued there, the system drops the stop
// and refuses it the read that would stop it; the run asks once for each continue, then only
// watches for the terminal.

TEST_F(ShellJobE2eTest, ARunThatNoShellCanContinueAsksForItsStopOncePerContinue) {
  ASSERT_NO_FATAL_FAILURE(StartShell(kBash));
  screen_.Type("sh -c 'dockward 5 0<&3 & wait' 3<&0\r");
  ASSERT_TRUE(WaitForKeyWaits(screen_, 1)) << screen_.TrimmedScreenText();
  const pid_t parent = ChildOf(screen_.ChildPid());
  pid_t run = -1;
  ASSERT_TRUE(WaitUntil(screen_, [&] { return (run = ChildOf(parent)) > 0; }));
  const int prompts = Prompts();
  kill(parent, SIGKILL);
  ASSERT_TRUE(WaitForPrompts(prompts + 1));
  ASSERT_EQ(TerminalForeground(run), screen_.ChildPid());

  kill(run, SIGTSTP);
  kill(run, SIGCONT);
  // Past the watch for the terminal and the read that the system refuses.
  screen_.Pause(400);
  const long reads = ReadCalls(run);
  screen_.Pause(1000);

  EXPECT_NE(ProcessState(run), 'T');
  EXPECT_LE(ReadCalls(run) - reads, 1);
  kill(run, SIGKILL);
}

// ---------------------------------------------------------------------------------------------
// dash sets none of its own modes back when a job stops: after SIGSTOP it reads its next line in
// the program's modes, which neither end its input nor turn Enter into a line feed. The line is
// ended with Ctrl-J then.

TEST_F(ShellJobE2eTest, DashLeftWithTheProgramsModesBySigstopWaitsForFgEndedWithCtrlJ) {
  ASSERT_NO_FATAL_FAILURE(StartShell(kDash));
  ASSERT_NO_FATAL_FAILURE(RunDockwardAndTypeHalfAnAnswer());
  const int prompts = Prompts();
  kill(job_, SIGSTOP);
  ASSERT_TRUE(WaitUntil(screen_, [&] { return ProcessState(job_) == 'T'; }));
  ASSERT_TRUE(WaitForPrompts(prompts + 1));
  // A shell that read the end of its input would be gone by now, and its job hung up.
  screen_.Pause(300);
  ASSERT_TRUE(screen_.Running()) << screen_.TrimmedScreenText();
  ASSERT_EQ(ProcessState(job_), 'T');

  ASSERT_NO_FATAL_FAILURE(TypeFgAndGoOn("fg", "\n"));
  ASSERT_NO_FATAL_FAILURE(FinishTheEditAndQuit());
}

// ---------------------------------------------------------------------------------------------
// bg and fg typed ahead in one write: the run continued in the background finds the terminal
// given back by fg, which sends no SIGCONT to a job it believes running, before it would stop;
// it is taken back at the first fg every time.

struct RepeatedShell {
  Shell shell;
  int repeat = 0;
};

void PrintTo(const RepeatedShell& repeated, std::ostream* os) {
  *os << repeated.shell.name << " " << repeated.repeat;
}

std::vector<RepeatedShell> Repeated(const Shell& shell, int times) {
  std::vector<RepeatedShell> cases;
  for (int repeat = 1; repeat <= times; ++repeat) {
    cases.push_back({shell, repeat});
  }
  return cases;
}

class ShellBgFgInOneWriteE2eTest : public ShellJobE2eTest,
                                   public ::testing::WithParamInterface<RepeatedShell> {};

TEST_P(ShellBgFgInOneWriteE2eTest, TakesTheTerminalBackAtTheFirstFg) {
  ASSERT_NO_FATAL_FAILURE(StartShell(GetParam().shell));
  ASSERT_NO_FATAL_FAILURE(RunDockwardAndTypeHalfAnAnswer());
  const int prompts = Prompts();
  kill(job_, SIGTSTP);
  ASSERT_TRUE(StopsAndTheShellPrompts(prompts, true));
  const int key_waits = KeyWaits(screen_);

  screen_.Type("bg\rfg\r");

  ASSERT_TRUE(WaitForKeyWaits(screen_, key_waits + 1)) << "not taken back at the first fg:\n"
                                                       << screen_.TrimmedScreenText();
  ASSERT_TRUE(WaitUntil(screen_, [&] { return !screen_.Echoes(); }));
  EXPECT_NE(ProcessState(job_), 'T');
  const ScreenPosition cursor = screen_.Cursor();
  EXPECT_TRUE(RowShows(screen_, cursor.row, {{" > ", 1}, {"9", 11}}))
      << screen_.TrimmedScreenText();
  ASSERT_NO_FATAL_FAILURE(FinishTheEditAndQuit());
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellBgFgInOneWriteE2eTest, ::testing::ValuesIn([] {
                           std::vector<RepeatedShell> cases = Repeated(kBash, 20);
                           for (const RepeatedShell& zsh : Repeated(kZsh, 10)) {
                             cases.push_back(zsh);
                           }
                           return cases;
                         }()),
                         [](const auto& case_info) {
                           return std::string(case_info.param.shell.name) +
                                  std::to_string(case_info.param.repeat);
                         });

// ---------------------------------------------------------------------------------------------
// Keys typed ahead in one write, while the shell's modes turned each Enter into a line feed: at
// the start of the run, and with fg after a stop. Each Enter ends its line.

struct TypeAheadCase {
  Shell shell;
  bool after_a_stop = false;
};

void PrintTo(const TypeAheadCase& type_ahead, std::ostream* os) {
  *os << type_ahead.shell.name << (type_ahead.after_a_stop ? " after a stop" : "");
}

class ShellTypeAheadE2eTest : public ShellJobE2eTest,
                              public ::testing::WithParamInterface<TypeAheadCase> {};

TEST_P(ShellTypeAheadE2eTest, EveryEnterTypedAheadEndsItsLine) {
  ASSERT_NO_FATAL_FAILURE(StartShell(GetParam().shell));
  PortFields edited = StopTestPort();
  if (GetParam().after_a_stop) {
    ASSERT_NO_FATAL_FAILURE(RunDockwardAndTypeHalfAnAnswer());
    const int prompts = Prompts();
    kill(job_, SIGTSTP);
    ASSERT_TRUE(StopsAndTheShellPrompts(prompts, true));
    edited.on_hand[0] = 98;
  } else {
    edited.on_hand[1] = 456;
  }
  // The shell prompts again once the run has ended.
  const int prompts = Prompts();
  screen_.Type(GetParam().after_a_stop ? "fg\r8\rq\r" : "dockward 5\rf\r456\rq\r");
  ASSERT_TRUE(WaitForPrompts(prompts + 1)) << "the run waits on";
  ASSERT_TRUE(WaitUntil(screen_, [&] { return SessionMembers(screen_.ChildPid()).size() == 1; }));
  ASSERT_NO_FATAL_FAILURE(TypeAtTheShell("echo \"ended with $?\""));
  EXPECT_TRUE(screen_.WaitForText("ended with 0")) << screen_.TrimmedScreenText();
  EXPECT_EQ(DiffRanges(DataFileBuilder().SetPort(kPort, edited).Build(), DataFileBytes()),
            std::vector<std::size_t>{});
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellTypeAheadE2eTest,
                         ::testing::Values(TypeAheadCase{kZsh, false}, TypeAheadCase{kZsh, true},
                                           TypeAheadCase{kDash, false}, TypeAheadCase{kDash, true}),
                         [](const auto& case_info) {
                           return std::string(case_info.param.shell.name) +
                                  (case_info.param.after_a_stop ? "AfterAStop" : "AtTheStart");
                         });

} // namespace
} // namespace dockward::test
