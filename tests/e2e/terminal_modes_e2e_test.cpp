// However a run ends, the terminal is left as the shell had it: its modes as `stty -a` shows
// them, the cursor visible in its usual shape, the whole screen scrolling and lines wrapping.

#include "e2e/dockward_fixture.h"

#include <array>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace dockward::test {
namespace {

struct Ending {
  const char* name;
  std::vector<std::string> arguments;
  // What the operator does; nothing for a run that ends by itself.
  std::function<void(PtyScreen&)> act;
  int exit_status;
  bool input_from_pipe = false;
  bool output_to_pipe = false;
  // The most bytes the program may write into a file; 0 for no limit.
  rlim_t file_size_limit = 0;
};

// Waits for the first command prompt to await a key, then types.
std::function<void(PtyScreen&)> AtThePrompt(std::function<void(PtyScreen&)> act) {
  return [act = std::move(act)](PtyScreen& screen) {
    ASSERT_TRUE(WaitForKeyWaits(screen, 1)) << screen.TrimmedScreenText();
    act(screen);
  };
}

void PrintTo(const Ending& ending, std::ostream* os) {
  *os << ending.name;
}

class TerminalModesE2eTest : public DockwardTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(TerminalModesE2eTest, AreRestoredAtTheEndOfTheRun) {
  const Ending& ending = GetParam();
  WriteDataFile(PortFields{});
  PtyProgram program = Dockward(ending.arguments);
  program.stdin_from = ending.input_from_pipe ? Redirection::Pipe() : Redirection::Terminal();
  program.stdout_to = ending.output_to_pipe ? Redirection::Pipe() : Redirection::Terminal();
  if (ending.file_size_limit != 0) {
    program.limits = {{RLIMIT_FSIZE, ending.file_size_limit}};
  }
  screen_.Start(program);
  if (ending.act) {
    ending.act(screen_);
  }
  ASSERT_EQ(screen_.WaitForExit(), ending.exit_status) << screen_.TrimmedScreenText();

  EXPECT_EQ(screen_.SttySettings(), screen_.SttySettingsAtStart());
  EXPECT_TRUE(screen_.CursorVisible());
  EXPECT_EQ(screen_.CursorShape(), CursorStyle::kBlock);
  // The shell's report or prompt starts a row of its own.
  EXPECT_EQ(screen_.Cursor().col, 1) << screen_.TrimmedScreenText();

  // What the shell writes next: a line feed on row 25 scrolls the whole screen, and a line
  // longer than the screen wraps.
  screen_.Feed("\x1b[25;1Hlast row\r\n" + std::string(85, 'w'));
  EXPECT_EQ(TrimRight(screen_.RowText(23)), "last row");
  EXPECT_EQ(screen_.RowText(24), std::string(80, 'w'));
  EXPECT_EQ(TrimRight(screen_.RowText(25)), "wwwww");
}

void TypeQuit(PtyScreen& screen) {
  screen.Type("q\r");
}

// Keys typed during the pause before the wait for the last key are thrown away, so the key
// is typed again until the run ends.
void BreakAndHitAKey(PtyScreen& screen) {
  screen.Type(keys::kCtrlC);
  ASSERT_TRUE(screen.WaitForText("Hit any key to return to system"));
  while (screen.WaitForExit(100) == PtyScreen::kStillRunning) {
    screen.Type("x");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TerminalModesE2eTest,
    ::testing::Values(Ending{"Quit", {"5"}, AtThePrompt(TypeQuit), 0},
                      Ending{
                          "QuitWithOutputRedirected", {"5"}, AtThePrompt(TypeQuit), 0, false, true},
                      Ending{"QuitWithInputRedirected",
                             {"5"},
                             [](PtyScreen& screen) { screen.WriteStdin("q\n"); },
                             0,
                             true,
                             false},
                      // The keys come from a pipe that stays silent: the terminal's own
                      // Ctrl-C still stops the run.
                      Ending{"CtrlCWhileInputIsASilentPipe",
                             {"5"},
                             [](PtyScreen& screen) {
                               ASSERT_TRUE(screen.WaitForText("Which one"));
                               screen.Type(keys::kCtrlC);
                             },
                             128 + SIGINT,
                             true,
                             false},
                      Ending{"Break", {"5"}, AtThePrompt(BreakAndHitAKey), 0},
                      Ending{"ErrorTrap", {"40000"}, nullptr, 6},
                      // An edit's write past the file-size limit ends the run through the
                      // error trap with 61, not by a signal.
                      Ending{"FileSizeLimit",
                             {"5"},
                             AtThePrompt([](PtyScreen& screen) { screen.Type("e\r0\r"); }),
                             61,
                             false,
                             false,
                             rlim_t{100} * 1024},
                      Ending{"Terminated",
                             {"5"},
                             AtThePrompt([](PtyScreen& screen) { screen.Signal(SIGTERM); }),
                             128 + SIGTERM},
                      Ending{"HangupAtTheLastKey",
                             {"5"},
                             AtThePrompt([](PtyScreen& screen) {
                               screen.Type(keys::kCtrlC);
                               ASSERT_TRUE(screen.WaitForText("Hit any key to return to system"));
                               screen.Signal(SIGHUP);
                             }),
                             128 + SIGHUP}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// ---------------------------------------------------------------------------------------------
// While a key is awaited the terminal is the program's: every byte a key sends reaches the line
// editor as it is, none held for a line, echoed, turned into a signal, taken for flow control
// or translated.

struct Mode {
  const char* name;
  tcflag_t termios::*flags;
  tcflag_t bit;
};

constexpr std::array kModesOff = {
    Mode{"ICANON", &termios::c_lflag, ICANON}, Mode{"ECHO", &termios::c_lflag, ECHO},
    Mode{"ISIG", &termios::c_lflag, ISIG},     Mode{"IXON", &termios::c_iflag, IXON},
    Mode{"ICRNL", &termios::c_iflag, ICRNL},
};

// The modes of the terminal that pid has as its standard input.
termios ModesOfTerminalOf(pid_t pid) {
  termios modes{};
  const int terminal =
      open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_RDONLY | O_NOCTTY);
  EXPECT_GE(terminal, 0);
  EXPECT_EQ(tcgetattr(terminal, &modes), 0);
  close(terminal);
  return modes;
}

using ProgramModesE2eTest = DockwardTest;

TEST_F(ProgramModesE2eTest, WhileAKeyIsAwaitedNoByteIsHeldEchoedOrTakenByTheTerminal) {
  WriteDataFile(PortFields{});
  StartAtPrompt();
  const termios at_start = ModesOfTerminalOf(screen_.ChildPid());
  TypeLine("a");
  ASSERT_TRUE(screen_.WaitForText("> "));
  const termios in_an_answer = ModesOfTerminalOf(screen_.ChildPid());
  for (const Mode& mode : kModesOff) {
    EXPECT_EQ(at_start.*mode.flags & mode.bit, 0U) << mode.name << " at the prompt";
    EXPECT_EQ(in_an_answer.*mode.flags & mode.bit, 0U) << mode.name << " in an answer";
  }
  // A read blocks for a byte, also a shell's that SIGSTOP leaves with these modes.
  for (const termios& modes : {at_start, in_an_answer}) {
    EXPECT_EQ(modes.c_cc[VMIN], 1);
    EXPECT_EQ(modes.c_cc[VTIME], 0);
  }
  screen_.Type("\r");
  screen_.Type("q\r");
  EXPECT_EQ(screen_.WaitForExit(), 0) << screen_.TrimmedScreenText();
}

// Ctrl-S and Ctrl-Q are typed like characters: with flow control on, the terminal would swallow
// them, and Ctrl-S would hold the program's output as if it hung.
TEST_F(ProgramModesE2eTest, CtrlSAndCtrlQInANameAreStoredAsBytes19And17) {
  constexpr std::string_view kName = "N\x13"
                                     "m\x11"
                                     "e";
  PortFields port;
  port.name = "Old";
  WriteDataFile(port);
  StartAtPrompt();
  TypeLine("a");
  TypeLine(kName);
  ASSERT_TRUE(screen_.WaitForText(kCommandPrompt)) << screen_.TrimmedScreenText();
  screen_.Type("q\r");
  ASSERT_EQ(screen_.WaitForExit(), 0) << screen_.TrimmedScreenText();
  port.name = {std::string(kName), static_cast<std::uint8_t>(kName.size()), '\0'};
  EXPECT_EQ(DiffRanges(DataFileBuilder().SetPort(kPort, port).Build(), DataFileBytes()),
            std::vector<std::size_t>{});
}

} // namespace
} // namespace dockward::test
