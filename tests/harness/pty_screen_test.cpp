// The pseudo-terminal harness itself, against ordinary programs: if its screen were wrong,
// every end-to-end test built on it would prove nothing.

#include "datafile_builder/file_bytes.h"
#include "support/pty_screen.h"
#include "support/temp_dir.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <iterator>
#include <signal.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace dockward::test {
namespace {

PtyProgram Shell(std::string script) {
  return PtyProgram({"/bin/sh", "-c", std::move(script)});
}

// For a row of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text is
// erased.
std::string TrimRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// ---------------------------------------------------------------------------------------------
// The screen.

TEST(PtyScreenTest, ReadsTheColoursAndAttributesOfEachCell) {
  PtyScreen screen;
  // The sequences set bright blue on black, reset everything, set blinking yellow-brown on black,
  // and then reset again before bold red. The second reset keeps the blink and the background from
  // reaching the R.
  screen.Start(Shell(R"(printf '\033[94;40mX\033[0mY\033[5;33;40mB\033[0;1;31mR')"));
  ASSERT_EQ(screen.WaitForExit(), 0);

  const ScreenCell light_blue = screen.CellAt(1, 1);
  EXPECT_EQ(light_blue.text, "X");
  // The cell keeps the ANSI index 12, and DosColour turns it into 9.
  EXPECT_EQ(light_blue.fg_index, 12);
  EXPECT_EQ(light_blue.bg_index, 0);
  EXPECT_EQ(DosColour(light_blue), 9);
  EXPECT_FALSE(light_blue.blink);

  const ScreenCell plain = screen.CellAt(1, 2);
  EXPECT_EQ(plain.text, "Y");
  // An index of -1 means the terminal's default colour, which is different from an explicit black,
  // 0.
  EXPECT_EQ(plain.fg_index, -1);
  EXPECT_EQ(plain.bg_index, -1);

  const ScreenCell blinking_brown = screen.CellAt(1, 3);
  EXPECT_EQ(DosColour(blinking_brown), 6);
  EXPECT_TRUE(blinking_brown.blink);

  const ScreenCell bold_red = screen.CellAt(1, 4);
  // Bold is reported on its own and doesn't brighten the colour: the result stays 4 and doesn't
  // become 12.
  EXPECT_EQ(DosColour(bold_red), 4);
  EXPECT_TRUE(bold_red.bold);

  const ScreenCell untouched = screen.CellAt(1, 5);
  EXPECT_TRUE(untouched.empty);
  EXPECT_EQ(untouched.text, " ");
}

TEST(PtyScreenTest, DosColourTurnsTheAnsiOrderIntoTheProgramsOrder) {
  // The two orders swap red and blue, the lowest and the third bit of the number. ANSI 1 becomes 4
  // and 3 becomes 6, while 2, 5 and 7 stay. The bright half follows the same pattern with 8 added,
  // so 12 becomes 9.
  const std::array<int, 16> dos_of_ansi{0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int ansi = 0; ansi < 16; ++ansi) {
    EXPECT_EQ(DosColour(ansi), dos_of_ansi[static_cast<std::size_t>(ansi)]) << "ANSI " << ansi;
  }
  // Numbers outside 0 to 15, including the -1 of a default colour, give -1.
  EXPECT_EQ(DosColour(-1), -1);
  EXPECT_EQ(DosColour(16), -1);
}

TEST(PtyScreenTest, ShowsTextAsUtf8AndFollowsTheCursor) {
  PtyScreen screen;
  // The three octal bytes are the UTF-8 form of U+2591. After them come two bells, the sequence
  // that hides the cursor, and the one for a steady underline cursor.
  screen.Start(Shell(R"(printf 'abc\r\nd\342\226\221f\a\a\033[?25l\033[4 q')"));
  ASSERT_EQ(screen.WaitForExit(), 0);
  EXPECT_EQ(TrimRight(screen.RowText(1)), "abc");
  EXPECT_EQ(TrimRight(screen.RowText(2)), "d\u2591f");
  EXPECT_EQ(screen.CellAt(2, 2).text, "\u2591");
  // The three-byte character fills one cell, so after d, the shade and f the cursor is in column
  // 4.
  EXPECT_EQ(screen.Cursor(), (ScreenPosition{2, 4}));
  EXPECT_EQ(screen.BellCount(), 2);
  EXPECT_FALSE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorShape(), CursorStyle::kUnderline);
  EXPECT_FALSE(screen.CursorBlinking());
}

TEST(PtyScreenTest, StartsWithAVisibleBlinkingBlockCursor) {
  PtyScreen screen;
  // The program hasn't been started here, so these are the screen's own initial values.
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorShape(), CursorStyle::kBlock);
  EXPECT_TRUE(screen.CursorBlinking());
}

TEST(PtyScreenTest, AnswersTheCursorPositionRequestThroughTheTerminal) {
  PtyScreen screen;
  // The terminal's reply has no line end, so the shell needs raw mode to read it, and echo is off
  // so that it doesn't appear on the screen. The reply ESC[5;10R has seven bytes, which is exactly
  // what dd reads. The escape is removed before printing, because the screen would otherwise take
  // the answer for a control sequence.
  screen.Start(Shell(R"(stty raw -echo
printf '\033[5;10H\033[6n'
answer=$(dd bs=1 count=7 2>/dev/null | tr -d '\033')
stty -raw echo
printf '\r\ngot %s.' "$answer")"));
  EXPECT_TRUE(screen.WaitForText("got [5;10R."));
  EXPECT_EQ(screen.WaitForExit(), 0);
}

TEST(PtyScreenTest, TypedKeysReachTheProgramThroughTheLineDiscipline) {
  PtyScreen screen;
  screen.Start(PtyProgram({"cat"}));
  screen.Type("hello");
  screen.Type(keys::kEnter);
  // The first hello is the terminal's echo and the second is the copy that cat writes once Enter
  // has completed the line.
  ASSERT_TRUE(screen.WaitForText("hello\nhello"));
  // Control-D at the start of a line is the end of input in line mode, so cat ends by itself with
  // code 0.
  screen.Type("\x04");
  EXPECT_EQ(screen.WaitForExit(), 0);
}

TEST(PtyScreenTest, PrefillPutsTheCursorOnTheLastRowBehindAPrompt) {
  PtyScreen screen;
  // After 24 lines the prompt stands on row 25, and its six characters put the cursor in column 7.
  screen.PrefillLines(24, "$ prog");
  EXPECT_EQ(screen.Cursor(), (ScreenPosition{25, 7}));
  EXPECT_EQ(TrimRight(screen.RowText(1)), "line 1");
  EXPECT_EQ(TrimRight(screen.RowText(24)), "line 24");

  screen.Start(Shell(R"(printf 'out\r\nnext')"));
  ASSERT_EQ(screen.WaitForExit(), 0);
  EXPECT_EQ(TrimRight(screen.RowText(24)), "$ progout");
  EXPECT_EQ(TrimRight(screen.RowText(25)), "next");
  ASSERT_EQ(screen.ScrolledOffRows().size(), 1U);
  EXPECT_EQ(TrimRight(screen.ScrolledOffRows()[0]), "line 1");
}

TEST(PtyScreenTest, PassesTheEnvironmentAndWorkingDirectory) {
  TempDir dir;
  PtyScreen screen;
  // The raw string needs the delimiter sh because the script itself contains a closing bracket
  // followed by a quote, which would end a string without one.
  PtyProgram program = Shell(R"sh(printf '%s|%s|%s|' "$TERM" "$EXTRA" "$(pwd)")sh");
  program.working_directory = dir.Path();
  // Only EXTRA is set here, so the TERM value expected below has to come from the harness. The bar
  // after the directory makes the wait last until the whole path has been printed.
  program.environment = {{"EXTRA", "added"}};
  screen.Start(program);
  EXPECT_TRUE(screen.WaitForText("xterm-256color|added|" + dir.Path() + "|"));
}

TEST(PtyScreenTest, WaitsGiveUpAtTheirLimits) {
  PtyScreen screen;
  // With exec the sleep takes the place of the shell, so the program stays a single process that
  // is silent and still running while each wait reaches its limit.
  screen.Start(Shell("printf 'ready'; exec sleep 30"));
  EXPECT_TRUE(screen.WaitForText("ready"));
  EXPECT_FALSE(screen.WaitForText("never", 100));
  EXPECT_TRUE(screen.WaitForSettle(50, 1000));
  EXPECT_EQ(screen.WaitForExit(100), PtyScreen::kStillRunning);
  EXPECT_TRUE(screen.Running());
}

// ---------------------------------------------------------------------------------------------
// The program's life.

TEST(PtyScreenTest, GivesTheExitCodeOr128PlusTheSignal) {
  // In the last script the shell sends the signal to itself, and the status is then 128 plus the
  // signal's number, as shells report it.
  const std::array<std::tuple<const char*, int>, 3> cases{{
      {"exit 0", 0},
      {"exit 3", 3},
      {"kill -TERM $$", 128 + SIGTERM},
  }};
  for (const auto& [script, status] : cases) {
    PtyScreen screen;
    screen.Start(Shell(script));
    EXPECT_EQ(screen.WaitForExit(), status) << script;
  }
}

TEST(PtyScreenTest, DeliversASignalToTheProgram) {
  PtyScreen screen;
  screen.Start(Shell("printf 'waiting'; exec sleep 30"));
  // The text shows that the program is running before the signal is sent.
  ASSERT_TRUE(screen.WaitForText("waiting"));
  screen.Signal(SIGHUP);
  EXPECT_EQ(screen.WaitForExit(), 128 + SIGHUP);
  EXPECT_FALSE(screen.Running());
}

std::size_t OpenDescriptorCount() {
  // Iterating opens a descriptor for the directory itself. It is counted on both calls, so the
  // comparison still holds.
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST(PtyScreenTest, LeavesNoProcessOrDescriptorBehind) {
  const std::size_t descriptors_before = OpenDescriptorCount();
  pid_t pid = -1;
  {
    PtyScreen screen;
    PtyProgram program = Shell("exec sleep 30");
    // The pipes give the harness more descriptors to close than the terminal alone would.
    program.stdin_from = Redirection::Pipe();
    program.stdout_to = Redirection::Pipe();
    screen.Start(program);
    pid = screen.ChildPid();
    ASSERT_TRUE(screen.Running());
  }
  errno = 0;
  // Signal 0 is not delivered and only asks whether the process exists. A process that has ended
  // but hasn't been waited for still exists, so ESRCH shows that it was reaped as well.
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_EQ(OpenDescriptorCount(), descriptors_before);
}

// A shell that ignores the signals of a hang-up, an interrupt and an end, and starts a job in a
// process group of its own that does the same and spins: what a program stuck in a fault looks
// like, with a child that its own group's end would not reach.
constexpr std::string_view kStubbornShell = R"(trap '' HUP INT TERM
set -m
sh -c "trap '' HUP INT TERM; while :; do :; done" &
printf 'job %s.' $!
)";

bool GroupGone(pid_t group) {
  errno = 0;
  // A negative pid addresses a whole process group. ESRCH means that no member is left, while
  // another error could come from a group that still exists.
  return kill(-group, 0) == -1 && errno == ESRCH;
}

// The job's pid as the stubborn shell printed it.
pid_t JobOf(PtyScreen& screen) {
  // The shell prints the dot after the pid, so once the dot is visible the number is complete.
  if (!screen.WaitForText(".")) {
    return -1;
  }
  const std::string text = screen.TrimmedScreenText();
  const std::size_t at = text.find("job ");
  // The number starts four characters after the start of "job ", and std::stol stops at the dot.
  // The callers require a result above 0, so a -1 stops the test before it is used as a process
  // group.
  return at == std::string::npos ? -1 : static_cast<pid_t>(std::stol(text.substr(at + 4)));
}

TEST(PtyScreenTest, EndsEveryProcessGroupOfTheProgramWhenTheTestEndsEarly) {
  pid_t program = -1;
  pid_t job = -1;
  {
    PtyScreen screen;
    screen.Start(Shell(std::string(kStubbornShell) + "while :; do :; done"));
    program = screen.ChildPid();
    job = JobOf(screen);
    ASSERT_GT(job, 0) << screen.TrimmedScreenText();
    // The test means something only if the job is outside the program's own group. Otherwise
    // ending that one group would be enough.
    ASSERT_NE(getpgid(job), program);
    ASSERT_FALSE(GroupGone(program));
    ASSERT_FALSE(GroupGone(job));
  }
  EXPECT_TRUE(GroupGone(program));
  EXPECT_TRUE(GroupGone(job));
  // The program's pid also names its session, so this looks for a process left in it under any
  // group.
  EXPECT_EQ(SessionMembers(program), std::vector<pid_t>{});
}

TEST(PtyScreenTest, EndsWhatAProgramThatExitedLeftBehind) {
  pid_t job = -1;
  pid_t program = -1;
  {
    PtyScreen screen;
    // The shell itself ends with code 4 while its job goes on spinning. The cleanup then has to
    // find the job although the program it started is already gone.
    screen.Start(Shell(std::string(kStubbornShell) + "exit 4"));
    program = screen.ChildPid();
    job = JobOf(screen);
    ASSERT_GT(job, 0) << screen.TrimmedScreenText();
    ASSERT_EQ(screen.WaitForExit(), 4);
    ASSERT_FALSE(GroupGone(job));
  }
  EXPECT_TRUE(GroupGone(job));
  EXPECT_EQ(SessionMembers(program), std::vector<pid_t>{});
}

TEST(PtyScreenTest, KillsAProgramPastItsTimeLimitAndFailsTheTest) {
  PtyScreen screen;
  PtyProgram spinning = Shell("trap '' HUP INT TERM; while :; do :; done");
  // The limit of 300 ms is far below the wait of 5000 ms, so it is reached during the wait.
  spinning.time_limit_ms = 300;
  screen.Start(spinning);
  ::testing::TestPartResultArray failures;
  {
    // Failures raised on this thread go into the array while this object lives, so the expected
    // one doesn't fail the test. If the EXPECT_FALSE inside failed too, it would be a second
    // entry, and the size check below would catch it.
    const ::testing::ScopedFakeTestPartResultReporter intercept(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    EXPECT_FALSE(screen.WaitForText("never", 5000));
  }
  ASSERT_EQ(failures.size(), 1);
  EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("time limit of 300 ms"),
            std::string::npos);
  EXPECT_FALSE(screen.Running());
  // The script ignores the hang-up, interrupt and termination signals, so SIGKILL is what ends it.
  EXPECT_EQ(screen.EndingSignal(), SIGKILL);
  // ChildPid still gives the pid after the program has ended.
  EXPECT_TRUE(GroupGone(screen.ChildPid()));
}

// A test program that is killed itself (at its time-out) runs no destructor: the system kills
// the program it started.
TEST(PtyScreenTest, AProgramDiesWithTheTestProgramThatStartedIt) {
  // This has to be in force before the runner dies, so that the orphaned program becomes a child
  // of this process and waitpid can collect it.
  AdoptOrphans();
  // The pipe carries the program's pid from the runner, which is about to be killed, to this
  // process.
  std::array<int, 2> report{};
  ASSERT_EQ(pipe(report.data()), 0);
  const pid_t runner = fork();
  ASSERT_GE(runner, 0);
  if (runner == 0) {
    close(report[0]);
    PtyScreen screen;
    screen.Start(Shell("trap '' HUP INT TERM; printf ready; while :; do :; done"));
    // Past the trap, the terminal's hang-up when the runner dies can't end it.
    if (!screen.WaitForText("ready")) {
      // The runner is a copy of the test process, so it leaves through _exit and doesn't run the
      // rest of the tests or the exit handlers. Nothing has been written by then, and the parent
      // sees that as a missing report.
      _exit(1);
    }
    const pid_t started = screen.ChildPid();
    (void)!write(report[1], &started, sizeof started);
    // No destructor runs after SIGKILL, so PtyScreen can't end the program in this case.
    raise(SIGKILL);
  }
  // While this process held the write end open, the read below could wait forever for a runner
  // that ended without reporting.
  close(report[1]);
  pid_t program = -1;
  const bool reported = read(report[0], &program, sizeof program) == sizeof program;
  close(report[0]);
  // Once this returns the runner is dead and collected, so the program has lost its parent.
  waitpid(runner, nullptr, 0);
  ASSERT_TRUE(reported);
  // Orphaned, the killed program comes here to be reaped; one that lives on is ended here.
  int status = 0;
  pid_t reaped = 0;
  // WNOHANG returns 0 while the program is still running, so the loop asks every 10 ms for about 5
  // seconds. An error gives -1, which also ends the loop and fails the comparison with the pid.
  for (int waited_ms = 0; reaped == 0 && waited_ms < 5000; waited_ms += 10) {
    reaped = waitpid(program, &status, WNOHANG);
    if (reaped == 0) {
      usleep(10000);
    }
  }
  // A program that is still alive would go on spinning after the test, so it is ended before the
  // assertion can leave the function.
  if (reaped == 0) {
    EndSession(program);
  }
  ASSERT_EQ(reaped, program) << "the program outlived the test program that started it";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "wait status " << status;
  EXPECT_TRUE(GroupGone(program));
}

TEST(PtyScreenTest, SeesWhetherTheProgramRestoredTheTerminalModes) {
  const std::array<std::tuple<const char*, bool>, 2> cases{{
      {R"(saved=$(stty -g); stty raw -echo; stty "$saved")", true},
      {"stty raw -echo", false},
  }};
  for (const auto& [script, restored] : cases) {
    PtyScreen screen;
    screen.Start(Shell(script));
    ASSERT_EQ(screen.WaitForExit(), 0) << script;
    EXPECT_NE(screen.SttySettingsAtStart().find("rows 25; columns 80"), std::string::npos);
    // The settings are compared as text from before and after the program. Only the script that
    // puts the saved modes back makes them equal.
    EXPECT_EQ(screen.SttySettings() == screen.SttySettingsAtStart(), restored) << script;
  }
}

TEST(PtyScreenTest, SeesWhetherTheTerminalEchoes) {
  PtyScreen screen;
  // Each read holds the shell still, so the echo setting can't change while the test looks at it.
  // The Enter typed afterwards lets the script go on.
  screen.Start(Shell("echo cooked; read -r line; stty -echo; echo raw; read -r line"));
  ASSERT_TRUE(screen.WaitForText("cooked"));
  EXPECT_TRUE(screen.Echoes());
  screen.Type("\r");
  ASSERT_TRUE(screen.WaitForText("raw"));
  EXPECT_FALSE(screen.Echoes());
  screen.Type("\r");
  EXPECT_EQ(screen.WaitForExit(), 0);
}

// ---------------------------------------------------------------------------------------------
// Every redirection of standard input and output, with the terminal on the other side. The
// program reads a line, writes it back in brackets and says hello on /dev/tty.

using Kind = Redirection::Kind;

// Each test gets one pair of input and output kinds. The Prepare methods run before the program
// starts, SupplyInput after it, and ExpectOutput once it has exited. The fixture keeps the
// directory and the descriptors for that whole time.
class RedirectionTest : public ::testing::TestWithParam<std::tuple<Kind, Kind>> {
protected:
  // Writing to /dev/tty works only with a controlling terminal, so tty-ok on the screen shows that
  // the program kept it whatever its input and output are.
  static constexpr const char* kScript =
      R"(read -r line; printf '[%s]' "$line"; printf 'tty-ok' > /dev/tty)";

  Redirection PrepareInput(Kind kind) {
    switch (kind) {
    case Kind::kFile:
      WriteFileBytes(dir_.File("in"), {'a', 'b', 'c', '\n'});
      return Redirection::File(dir_.File("in"));
    case Kind::kDescriptor: {
      int fds[2];
      EXPECT_EQ(pipe(fds), 0);
      // Four bytes fit in the pipe's buffer, so the write doesn't wait for a reader. With the
      // write end closed, the program finds the end of input after this line.
      EXPECT_EQ(write(fds[1], "abc\n", 4), 4);
      close(fds[1]);
      input_fd_ = fds[0];
      return Redirection::Descriptor(input_fd_);
    }
    case Kind::kPipe:
      return Redirection::Pipe();
    case Kind::kClosed:
      return Redirection::Closed();
    case Kind::kTerminal:
      break;
    }
    return Redirection::Terminal();
  }

  Redirection PrepareOutput(Kind kind) {
    switch (kind) {
    case Kind::kFile:
      return Redirection::File(dir_.File("out"));
    case Kind::kDescriptor:
      // The descriptor leads to the same file name as the file case, so ExpectOutput can read both
      // in the same way.
      output_fd_ = open(dir_.File("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      EXPECT_GE(output_fd_, 0);
      return Redirection::Descriptor(output_fd_);
    case Kind::kPipe:
      return Redirection::Pipe();
    case Kind::kClosed:
      return Redirection::Closed();
    case Kind::kTerminal:
      break;
    }
    return Redirection::Terminal();
  }

  void SupplyInput(Kind kind, PtyScreen& screen) {
    // Only the terminal and the harness's own pipe are fed while the program runs. A file or a
    // descriptor already holds the line, and a closed input gets nothing.
    if (kind == Kind::kTerminal) {
      screen.Type("abc\r");
    }
    if (kind == Kind::kPipe) {
      screen.WriteStdin("abc\n");
      screen.CloseStdin();
    }
  }

  // Standard output holds the program's answer wherever it went, and only the terminal shows it
  // when it went there. From a closed input it reads an empty line.
  void ExpectOutput(Kind input, Kind output, const PtyScreen& screen) {
    const std::string answer = input == Kind::kClosed ? "[]" : "[abc]";
    const bool on_screen = screen.ScreenText().find(answer) != std::string::npos;
    EXPECT_EQ(on_screen, output == Kind::kTerminal) << screen.ScreenText();
    if (output == Kind::kPipe) {
      EXPECT_EQ(screen.CapturedStdout(), answer);
    }
    if (output == Kind::kFile || output == Kind::kDescriptor) {
      const Bytes bytes = ReadFileBytes(dir_.File("out"));
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), answer);
    }
  }

  void TearDown() override {
    // A value of -1 means that this test opened no such descriptor. The others stay open until the
    // test body is done.
    for (int fd : {input_fd_, output_fd_}) {
      if (fd >= 0) {
        close(fd);
      }
    }
  }

  TempDir dir_;
  int input_fd_ = -1;
  int output_fd_ = -1;
};

TEST_P(RedirectionTest, KeepsTheTerminalControlling) {
  const auto [input, output] = GetParam();
  PtyScreen screen;
  PtyProgram program = Shell(kScript);
  program.stdin_from = PrepareInput(input);
  program.stdout_to = PrepareOutput(output);
  screen.Start(program);
  SupplyInput(input, screen);

  ASSERT_EQ(screen.WaitForExit(), 0);
  ExpectOutput(input, output, screen);
  EXPECT_NE(screen.ScreenText().find("tty-ok"), std::string::npos);
  // The terminal echoes only what is typed, so the bare abc starts row 1 in that case alone. The
  // program's own answer starts with a bracket and can't be mistaken for it.
  const bool echoed = input == Kind::kTerminal;
  EXPECT_EQ(screen.RowText(1).rfind("abc", 0) == 0, echoed) << screen.RowText(1);
}

// The names become part of the test names, where GoogleTest allows only letters, digits and
// underscores and needs each to be unique. A file as input with a pipe as output gives
// InFileOutPipe.
std::string KindName(Kind kind) {
  switch (kind) {
  case Kind::kTerminal:
    return "Terminal";
  case Kind::kFile:
    return "File";
  case Kind::kDescriptor:
    return "Descriptor";
  case Kind::kPipe:
    return "Pipe";
  case Kind::kClosed:
    return "Closed";
  }
  return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(
    AllCombinations, RedirectionTest,
    ::testing::Combine(::testing::Values(Kind::kTerminal, Kind::kFile, Kind::kDescriptor,
                                         Kind::kPipe, Kind::kClosed),
                       ::testing::Values(Kind::kTerminal, Kind::kFile, Kind::kDescriptor,
                                         Kind::kPipe, Kind::kClosed)),
    [](const auto& case_info) {
      return "In" + KindName(std::get<0>(case_info.param)) + "Out" +
             KindName(std::get<1>(case_info.param));
    });

TEST(PtyScreenTest, ClosesStandardErrorAndSetsResourceLimitsForTheProgram) {
  PtyScreen screen;
  // The shell looks up its own descriptors under /proc and prints no line break between the
  // results, so they share row 1 with the line that grep finds.
  PtyProgram program = Shell(R"(for fd in 0 1 2; do
      if [ -e /proc/$$/fd/$fd ]; then printf "$fd open "; else printf "$fd closed "; fi
    done; grep "Max file size" /proc/$$/limits)");
  program.stderr_to = Redirection::Closed();
  program.limits = {{RLIMIT_FSIZE, 100 * 1024}};
  screen.Start(program);
  ASSERT_EQ(screen.WaitForExit(), 0);
  EXPECT_EQ(screen.RowText(1).rfind("0 open 1 open 2 closed Max file size", 0), 0U)
      << screen.ScreenText();
  // The limit of 100 * 1024 bytes is listed as 102400. The blanks on both sides keep a longer
  // number that contains these digits from matching.
  EXPECT_NE(screen.RowText(1).find(" 102400 "), std::string::npos) << screen.ScreenText();
}

} // namespace
} // namespace dockward::test
