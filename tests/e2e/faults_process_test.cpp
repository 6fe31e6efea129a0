// What happens to the data file and the terminal when the run is cut short from outside, and
// when another program writes the same record while DOCKWARD has it open.

#include "e2e/faults_fixture.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace dockward::test::faults {
namespace {

constexpr std::size_t npos = std::string::npos;

// SomePort of class 5, robbed by user 7.
DataFileBuilder SomeFile() {
  PortFields port = SomePort();
  port.robber = 7;
  DataFileBuilder file;
  file.SetPort(kPort, port).SetUser(7, {"Blackbeard"}).SetUser(9, {"Redbeard"});
  return file;
}

// Bytes unlike the builder's filler, for another program to write.
Bytes Pattern(std::size_t width, std::uint8_t seed) {
  Bytes bytes(width);
  for (std::size_t i = 0; i < width; ++i) {
    bytes[i] = static_cast<std::uint8_t>(seed + 37 * i);
  }
  return bytes;
}

::testing::AssertionResult Shows(const std::string& screen, std::string_view line) {
  if (screen.find(line) != npos) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no \"" << line << "\" in\n" << screen;
}

// ---------------------------------------------------------------------------------------------
// Killed without warning: what was accepted is in the file, since nothing is held back.

TEST_F(FaultsTest, AnEditAcceptedBeforeSigkillIsInTheFile) {
  const DataFileBuilder file = SomeFile();
  WriteDataFile(file);
  screen_.PrefillLines(24, "$ dockward 5");
  screen_.Start(Dockward());
  ASSERT_TRUE(WaitForPrompt(screen_, 1)) << screen_.TrimmedScreenText();
  screen_.Type("a\r");
  ASSERT_TRUE(screen_.WaitForText("Enter a new name for this port"));
  screen_.Type("Harbour\r");
  ASSERT_TRUE(WaitForPrompt(screen_, 2));
  screen_.Type("h\r");
  ASSERT_TRUE(screen_.WaitForText("How much Fuel Ore should this port produce every day?"));
  screen_.Type("40\r");
  ASSERT_TRUE(WaitForPrompt(screen_, 3));

  screen_.Signal(SIGKILL);

  EXPECT_EQ(screen_.WaitForExit(), 128 + SIGKILL);
  Bytes expected = file.Build();
  Store(expected, FieldPosition(layout::kPortNameLength), WrittenName("Harbour"));
  Store(expected, FieldPosition(layout::kProduction[0]), Int16Bytes(40));
  EXPECT_EQ(DiffRanges(expected, ReadFileBytes(DataFilePath())), std::vector<std::size_t>{});
}

// ---------------------------------------------------------------------------------------------
// Another program writes the same record between the passes. DOCKWARD writes only the fields
// of its edits, so the other program's bytes survive, and every pass shows what the file holds.

class FaultsSharedFileTest : public FaultsTest {
protected:
  void SetUp() override {
    WriteDataFile(SomeFile());
    image_ = SomeFile().Build();
    other_fd_ = open(DataFilePath().c_str(), O_RDWR);
    ASSERT_GE(other_fd_, 0);
    StartPiped(Dockward());
  }
  void TearDown() override { close(other_fd_); }

  void WriteField(layout::Stretch field, const Bytes& bytes) {
    WriteAsOtherProgram(other_fd_, image_, FieldPosition(field), bytes);
  }
  void WriteUnusedStretches(std::uint8_t seed) {
    for (const layout::Stretch& unused : layout::kPortUnused) {
      WriteField(unused, Pattern(unused.width, seed));
    }
  }
  // The operator's answer line; the program's write of it is in image_ once the next pass
  // has begun.
  void Answer(std::string_view line) { screen_.WriteStdin(line); }

  ::testing::AssertionResult FileIsAsExpected() const {
    const std::vector<std::size_t> differ = DiffRanges(image_, ReadFileBytes(DataFilePath()));
    if (differ.empty()) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << differ.size() << " bytes differ from what the file must hold, the first at "
           << differ.front() << " (port record from " << layout::PortBase(kPort) << ")";
  }

  std::string Screen(int pass) const { return RecordScreenOfPass(screen_.CapturedStdout(), pass); }

  Bytes image_;
  int other_fd_ = -1;
};

TEST_F(FaultsSharedFileTest, TheOtherProgramsBytesSurviveEveryEditAndShowOnTheNextScreen) {
  ASSERT_TRUE(WaitForPrompt(screen_, 1));
  WriteUnusedStretches(0x11);
  WriteField(layout::kOnHand[1], Int16Bytes(777));
  WriteField(layout::kShipNameLength, WrittenName("Intruder"));
  WriteField(layout::kRobber, Int16Bytes(9));
  Answer("e\r400\r");
  Store(image_, FieldPosition(layout::kOnHand[0]), Int16Bytes(400));

  ASSERT_TRUE(WaitForPrompt(screen_, 2));
  EXPECT_TRUE(FileIsAsExpected());
  EXPECT_TRUE(Shows(Screen(2), "[C] Last Ship to Port : " + NameAsShown("Intruder") + "\r\n"));
  EXPECT_TRUE(Shows(Screen(2), "[D] Last Robbed By : Redbeard"));
  EXPECT_TRUE(Shows(Screen(2), "[E] Ore On Hand : 400 \r\n[F] Org On Hand : 777 \r\n"));
  // The class edit writes four fields around an unused stretch of two bytes.
  WriteUnusedStretches(0x5A);
  WriteField(layout::kProduction[2], Int16Bytes(123));
  Answer("b\r8\r");
  Store(image_, FieldPosition(layout::kStoredClass), Int16Bytes(8));
  Store(image_, FieldPosition(layout::kPriceChange[0]), Int16Bytes(-10));
  Store(image_, FieldPosition(layout::kPriceChange[1]), Int16Bytes(-20));
  Store(image_, FieldPosition(layout::kPriceChange[2]), Int16Bytes(-30));

  ASSERT_TRUE(WaitForPrompt(screen_, 3));
  EXPECT_TRUE(FileIsAsExpected());
  EXPECT_TRUE(Shows(Screen(3), "[B] Class : 8 \r\n"));
  EXPECT_TRUE(Shows(Screen(3), "[J] Equ Production/Day : 123 \r\n"));
  WriteField(layout::kPriceChange[0], Int16Bytes(-55));
  WriteField(layout::kPortNameLength, WrittenName("Outsider"));
  Answer("d\r\r");
  Store(image_, FieldPosition(layout::kRobber), Int16Bytes(0));

  ASSERT_TRUE(WaitForPrompt(screen_, 4));
  EXPECT_TRUE(FileIsAsExpected());
  EXPECT_TRUE(Shows(Screen(4), "[A] PortName : " + NameAsShown("Outsider") + "\r\n"));
  EXPECT_TRUE(Shows(Screen(4), "[D] Last Robbed By : Nobody\r\n"));
  EXPECT_TRUE(Shows(Screen(4), "[1] Fuel Ore : 55 % "));
  Answer("q\r");
  EXPECT_EQ(screen_.WaitForExit(), 0);
  EXPECT_TRUE(FileIsAsExpected());
}

// ---------------------------------------------------------------------------------------------
// Ended by a signal while a key is awaited: the terminal is as the shell left it, and the file
// as it was.

struct EndingSignal {
  const char* name;
  int number;
};

// Where the program stands when the signal comes.
struct Moment {
  const char* name;
  bool half_typed_answer; // else at the command prompt
  bool output_redirected; // standard output on a pipe; the echo still on the terminal
};

class FaultsSignalTest : public FaultsTest,
                         public ::testing::WithParamInterface<std::tuple<EndingSignal, Moment>> {
protected:
  // Reads output until text stands where the program's output goes.
  bool WaitForOutput(std::string_view text, bool output_redirected) {
    if (!output_redirected) {
      return screen_.WaitForText(text);
    }
    return WaitUntilHolds(screen_, [&] { return screen_.CapturedStdout().find(text) != npos; });
  }
};

TEST_P(FaultsSignalTest, RestoresTheTerminalKeepsTheFile) {
  const auto [signal, moment] = GetParam();
  WriteDataFile(SomeFile());
  const Bytes before = ReadFileBytes(DataFilePath());
  screen_.PrefillLines(24, "$ dockward 5");
  const bool cursor_visible = screen_.CursorVisible();
  const CursorStyle cursor_shape = screen_.CursorShape();
  const bool cursor_blinking = screen_.CursorBlinking();
  PtyProgram program = Dockward();
  // The crash signals would leave a core file.
  program.limits = {{RLIMIT_CORE, 0}};
  if (moment.output_redirected) {
    program.stdout_to = Redirection::Pipe();
  }
  screen_.Start(program);
  ASSERT_TRUE(WaitForPrompt(screen_, 1)) << screen_.TrimmedScreenText();
  if (moment.half_typed_answer) {
    screen_.Type("e\r");
    ASSERT_TRUE(WaitForOutput("How much Fuel Ore should this port have", moment.output_redirected));
    screen_.Type("98");
    ASSERT_TRUE(screen_.WaitForText("98"));
  }
  ASSERT_TRUE(screen_.WaitForSettle());
  // The program has the terminal in its own modes now, so a failure to restore them shows.
  ASSERT_NE(screen_.SttySettings(), screen_.SttySettingsAtStart());

  screen_.Signal(signal.number);

  EXPECT_EQ(screen_.WaitForExit(), 128 + signal.number);
  EXPECT_EQ(screen_.SttySettings(), screen_.SttySettingsAtStart());
  EXPECT_EQ(screen_.CursorVisible(), cursor_visible);
  EXPECT_EQ(screen_.CursorShape(), cursor_shape);
  EXPECT_EQ(screen_.CursorBlinking(), cursor_blinking);
  // What the shell writes next: a line end on the last row scrolls the whole screen, and a
  // line longer than the screen wraps.
  screen_.Feed("\x1b[25;1Hnext line\r\n");
  EXPECT_EQ(screen_.RowText(24).rfind("next line", 0), 0U) << screen_.TrimmedScreenText();
  screen_.Feed(std::string(PtyScreen::kColumns + 1, 'w'));
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{25, 2})) << screen_.TrimmedScreenText();
  EXPECT_EQ(DiffRanges(before, ReadFileBytes(DataFilePath())), std::vector<std::size_t>{});
}

void PrintTo(const EndingSignal& signal, std::ostream* os) {
  *os << signal.name;
}

void PrintTo(const Moment& moment, std::ostream* os) {
  *os << moment.name;
}

constexpr Moment kAtThePrompt{"AtThePrompt", false, false};
constexpr Moment kInAHalfTypedAnswer{"MidAnswer", true, false};
constexpr Moment kWithOutputRedirected{"MidAnswerOutputRedirected", true, true};

std::string SignalCaseName(const ::testing::TestParamInfo<std::tuple<EndingSignal, Moment>>& info) {
  return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Signals, FaultsSignalTest,
                         ::testing::Combine(::testing::Values(EndingSignal{"Sigterm", SIGTERM},
                                                              EndingSignal{"Sighup", SIGHUP},
                                                              EndingSignal{"Sigint", SIGINT}),
                                            ::testing::Values(kAtThePrompt, kInAHalfTypedAnswer,
                                                              kWithOutputRedirected)),
                         SignalCaseName);

// Every other signal that ends the run and can be caught, the crash signals among them.
INSTANTIATE_TEST_SUITE_P(
    EveryEndingSignal, FaultsSignalTest,
    ::testing::Combine(
        ::testing::Values(EndingSignal{"Sigquit", SIGQUIT}, EndingSignal{"Sigusr1", SIGUSR1},
                          EndingSignal{"Sigusr2", SIGUSR2}, EndingSignal{"Sigalrm", SIGALRM},
                          EndingSignal{"Sigvtalrm", SIGVTALRM}, EndingSignal{"Sigprof", SIGPROF},
                          EndingSignal{"Sigxcpu", SIGXCPU}, EndingSignal{"Sigpwr", SIGPWR},
                          EndingSignal{"Sigsys", SIGSYS}, EndingSignal{"Sigio", SIGIO},
                          EndingSignal{"Sigstkflt", SIGSTKFLT}, EndingSignal{"Sigrtmin", SIGRTMIN},
                          EndingSignal{"Sigrtmax", SIGRTMAX}, EndingSignal{"Sigtrap", SIGTRAP},
                          EndingSignal{"Sigsegv", SIGSEGV}, EndingSignal{"Sigbus", SIGBUS},
                          EndingSignal{"Sigfpe", SIGFPE}, EndingSignal{"Sigill", SIGILL},
                          EndingSignal{"Sigabrt", SIGABRT}),
        ::testing::Values(kInAHalfTypedAnswer)),
    SignalCaseName);

// As nohup does for SIGHUP: a signal that the parent set to be ignored stays ignored.
TEST_F(FaultsTest, ASignalTheParentIgnoresStaysIgnored) {
  WriteDataFile(SomeFile());
  PtyProgram shell({"/bin/sh", "-c", R"(trap '' HUP USR1; exec "$0" 5)", DOCKWARD_BINARY});
  shell.working_directory = dir_.Path();
  screen_.Start(shell);
  ASSERT_TRUE(WaitForPrompt(screen_, 1)) << screen_.TrimmedScreenText();
  ASSERT_TRUE(screen_.WaitForSettle());

  screen_.Signal(SIGUSR1);
  screen_.Signal(SIGHUP);
  screen_.Signal(SIGTERM);

  EXPECT_EQ(screen_.WaitForExit(), 128 + SIGTERM);
}

// A crash signal ends the run as it would without the handler: with a core dump where the
// system is set to write one.
TEST_F(FaultsTest, ACrashSignalStillDumpsCore) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer turns core dumps off";
#endif
#endif
  std::ifstream pattern_file("/proc/sys/kernel/core_pattern");
  std::string pattern;
  std::getline(pattern_file, pattern);
  if (pattern != "core") {
    GTEST_SKIP() << "core files go elsewhere here: " << pattern;
  }
  WriteDataFile(SomeFile());
  PtyProgram program = Dockward();
  program.limits = {{RLIMIT_CORE, RLIM_INFINITY}};
  screen_.Start(program);
  ASSERT_TRUE(WaitForPrompt(screen_, 1)) << screen_.TrimmedScreenText();
  ASSERT_TRUE(screen_.WaitForSettle());

  screen_.Signal(SIGSEGV);

  EXPECT_EQ(screen_.WaitForExit(), 128 + SIGSEGV);
  const std::vector<std::string> listing = DirectoryListing(dir_.Path());
  EXPECT_TRUE(std::any_of(listing.begin(), listing.end(), [](const std::string& entry) {
    return entry.starts_with("core");
  })) << ::testing::PrintToString(listing);
}

} // namespace
} // namespace dockward::test::faults
