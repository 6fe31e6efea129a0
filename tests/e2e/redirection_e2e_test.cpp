// Standard input and output redirected to files and pipes, with the terminal on the other side:
// where the echo goes, what a redirected output holds, how a script's lines end, what the end
// of the input does and that a script's rest is left to the next command.

#include "datafile_builder/data_file_layout.h"
#include "e2e/dockward_fixture.h"
#include "support/traced_program.h"

#include <array>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace dockward::test {
namespace {

constexpr std::string_view kOnHandQuestion =
    "How much Fuel Ore should this port have available to trade?";
constexpr std::string_view kOnHandNote =
    "(Note: must be no more than ten times the production per day)";
constexpr int kInputPastEnd = 62;

PortFields Port() {
  PortFields port;
  port.name = "Alpha Base";
  port.last_ship = "Star Runner";
  port.on_hand = {0, 200, 300};
  port.production = {50, 60, 70};
  port.price_change = {5, 7, 9};
  return port;
}

ShownRecord Shown(int fuel_ore_on_hand) {
  ShownRecord shown;
  shown.name = "Alpha Base";
  shown.port_class = 7;
  shown.last_ship = "Star Runner";
  shown.robber = "Nobody";
  shown.on_hand = {fuel_ore_on_hand, 200, 300};
  shown.production = {50, 60, 70};
  shown.price_change = {5, 7, 9};
  return shown;
}

// The session of the scripts below, e, 500 and q, as one stream of bytes; with the echo of the
// typed characters where the screen shows them, without it as a redirected output holds it.
std::string SessionBytes(bool with_echo) {
  auto typed = [&](std::string_view text) { return with_echo ? std::string(text) : ""; };
  return RecordScreenBytes(Shown(0)) + std::string(kCommandPrompt) + typed("e") + "\r\n" +
         std::string(kOnHandQuestion) + "\r\n" + std::string(kOnHandNote) + "\r\n > " +
         typed("500") + "\r\n" + RecordScreenBytes(Shown(500)) + std::string(kCommandPrompt) +
         typed("q") + "\r\n";
}

// The lines of bytes, without their trailing blanks.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = bytes.find("\r\n"); end != std::string::npos;
       start = end + 2, end = bytes.find("\r\n", start)) {
    lines.push_back(TrimRight(bytes.substr(start, end - start)));
  }
  lines.push_back(TrimRight(bytes.substr(start)));
  return lines;
}

// Everything the terminal showed, the rows that scrolled off first, without trailing blanks
// and without the empty rows at the foot.
std::vector<std::string> Transcript(const PtyScreen& screen) {
  std::vector<std::string> rows;
  for (const std::string& row : screen.ScrolledOffRows()) {
    rows.push_back(TrimRight(row));
  }
  for (int row = 1; row <= PtyScreen::kRows; ++row) {
    rows.push_back(TrimRight(screen.RowText(row)));
  }
  while (!rows.empty() && rows.back().empty()) {
    rows.pop_back();
  }
  return rows;
}

std::vector<std::string> WithoutTrailingEmpty(std::vector<std::string> lines) {
  while (!lines.empty() && lines.back().empty()) {
    lines.pop_back();
  }
  return lines;
}

std::string Text(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}
Bytes BytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

class RedirectionE2eTest : public DockwardTest {
protected:
  void SetUp() override {
    WriteDataFile(Port());
    before_ = DataFileBytes();
    PortFields after = Port();
    after.on_hand[0] = 500;
    expected_after_ = DataFileBuilder().SetPort(kPort, after).Build();
  }

  Redirection InputFile(std::string_view bytes) {
    WriteFileBytes(output_dir_.File("in"), BytesOf(bytes));
    return Redirection::File(output_dir_.File("in"));
  }

  Bytes before_;
  Bytes expected_after_;
  TempDir output_dir_;
};

// ---------------------------------------------------------------------------------------------
// Redirected input with the screen on the terminal: the typed lines come from the script and
// are echoed as if typed, whatever ends the script's lines.

struct ScriptCase {
  const char* name;
  bool from_pipe;
  std::string_view line_end;
};

void PrintTo(const ScriptCase& script, std::ostream* os) {
  *os << script.name;
}

class ScriptInputE2eTest : public RedirectionE2eTest,
                           public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptInputE2eTest, AnswersThePromptsAndIsEchoedOnTheScreen) {
  const ScriptCase& script = GetParam();
  const std::string end(script.line_end);
  const std::string lines = "e" + end + "500" + end + "q" + end;
  if (script.from_pipe) {
    Start({"5"}, Redirection::Pipe(), Redirection::Terminal());
    screen_.WriteStdin(lines);
    screen_.CloseStdin();
  } else {
    Start({"5"}, InputFile(lines), Redirection::Terminal());
  }
  ASSERT_EQ(screen_.WaitForExit(), 0) << screen_.TrimmedScreenText();

  EXPECT_EQ(Transcript(screen_), WithoutTrailingEmpty(Lines(SessionBytes(true))));
  EXPECT_EQ(DiffRanges(expected_after_, DataFileBytes()), std::vector<std::size_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptInputE2eTest,
    ::testing::Values(ScriptCase{"PipeLf", true, "\n"}, ScriptCase{"PipeCr", true, "\r"},
                      ScriptCase{"PipeCrLf", true, "\r\n"}, ScriptCase{"FileLf", false, "\n"},
                      ScriptCase{"FileCr", false, "\r"}, ScriptCase{"FileCrLf", false, "\r\n"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// ---------------------------------------------------------------------------------------------
// Every kind of field from a script, the whole session redirected: the file holds exactly the
// builder's bytes for the new values, least significant byte first, on whatever machine the
// program was built for.

TEST_F(RedirectionE2eTest, AScriptOfEveryKindOfEditWritesExactlyThoseFields) {
  PortFields port = Port();
  WriteDataFile(DataFileBuilder().SetPort(kPort, port).SetUser(7, {"Blackbeard"}));
  Start({"5"}, InputFile("a\nNova\nc\nSea Wolf\nd\n7\nb\n8\ne\n500\ni\n20\n3\n100\nq\n"),
        Redirection::File(output_dir_.File("out")));
  ASSERT_EQ(screen_.WaitForExit(), 0) << Text(ReadFileBytes(output_dir_.File("out")));

  port.name = {"Nova", 4, '\0'};
  port.last_ship = {"Sea Wolf", 8, '\0'};
  port.robber = 7;
  // Class 8's pattern makes all three signs negative; the sizes stay, and the new maximum
  // takes the sign of the class.
  port.stored_class = 8;
  port.price_change = {-5, -7, -100};
  port.on_hand[0] = 500;
  port.production[1] = 20;
  const Bytes expected = DataFileBuilder().SetPort(kPort, port).SetUser(7, {"Blackbeard"}).Build();
  EXPECT_EQ(DiffRanges(expected, DataFileBytes()), std::vector<std::size_t>{});
}

// ---------------------------------------------------------------------------------------------
// Redirected output.

TEST_F(RedirectionE2eTest, OutputToAFileGetsTheScreenAndLineEndsWhileTheTerminalShowsTheEcho) {
  Start({"5"}, Redirection::Terminal(), Redirection::File(output_dir_.File("out")));
  ASSERT_TRUE(WaitForKeyWaits(screen_, 1));
  TypeLine("e");
  TypeLine("500");
  screen_.Type("q\r");
  ASSERT_EQ(screen_.WaitForExit(), 0) << screen_.TrimmedScreenText();

  EXPECT_EQ(Text(ReadFileBytes(output_dir_.File("out"))), SessionBytes(false));
  // The echo in the colour of each question's answer, each line ended on the screen too.
  EXPECT_TRUE(RowInColour(screen_, 1, "e", 14));
  EXPECT_TRUE(RowInColour(screen_, 2, "500", 11));
  EXPECT_TRUE(RowInColour(screen_, 3, "q", 14));
  EXPECT_TRUE(RowIsBlank(screen_, 4));
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{4, 1}));
  EXPECT_EQ(DiffRanges(expected_after_, DataFileBytes()), std::vector<std::size_t>{});
}

TEST_F(RedirectionE2eTest, BothRedirectedEchoNothingAndTheOutputHoldsTheWholeSession) {
  Start({"5"}, InputFile("e\n500\nq\n"), Redirection::File(output_dir_.File("out")));
  ASSERT_EQ(screen_.WaitForExit(), 0);

  EXPECT_EQ(Text(ReadFileBytes(output_dir_.File("out"))), SessionBytes(false));
  EXPECT_EQ(screen_.TrimmedScreenText(), std::string(PtyScreen::kRows - 1, '\n'));
  EXPECT_EQ(DiffRanges(expected_after_, DataFileBytes()), std::vector<std::size_t>{});
}

TEST_F(RedirectionE2eTest, ABreakWithOutputRedirectedWritesBreakThereAndEndsAtOnce) {
  Start({"5"}, Redirection::Terminal(), Redirection::File(output_dir_.File("out")));
  ASSERT_TRUE(WaitForKeyWaits(screen_, 1));
  TypeKeys("ab", 2);
  screen_.Type(keys::kCtrlC);
  ASSERT_EQ(screen_.WaitForExit(), 0);

  EXPECT_EQ(Text(ReadFileBytes(output_dir_.File("out"))),
            RecordScreenBytes(Shown(0)) + std::string(kCommandPrompt) + "*Break*");
  EXPECT_EQ(TrimRight(screen_.RowText(1)), "ab");
  EXPECT_EQ(screen_.TrimmedScreenText().find("Hit any key"), std::string::npos);
  // The shell's prompt goes on below the half answer, not behind it.
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{2, 1}));
  EXPECT_EQ(DataFileBytes(), before_);
}

// `printf 'q\n' | dockward 5 > /dev/full`: a write that the system refuses is ignored, and only
// a reader gone ends the run early.
TEST_F(RedirectionE2eTest, OutputThatTheSystemRefusesIsIgnoredAndTheRunEndsWith0) {
  Start({"5"}, Redirection::Pipe(), Redirection::File("/dev/full"));
  screen_.WriteStdin("q\n");
  screen_.CloseStdin();
  EXPECT_EQ(screen_.WaitForExit(), 0);
}

// ---------------------------------------------------------------------------------------------
// A standard stream that the parent closed: the data file must not take its number, or the
// screens would be written into it and its bytes read as keys. A closed input is input that has
// ended, a closed output goes nowhere.

struct ClosedStreamsCase {
  const char* name;
  bool input_closed;  // else the script e, 500, q from a file
  bool output_closed; // else to a file
  bool error_closed;
  int status;
  bool edited;
};

void PrintTo(const ClosedStreamsCase& c, std::ostream* os) {
  *os << c.name;
}

class ClosedStreamsE2eTest : public RedirectionE2eTest,
                             public ::testing::WithParamInterface<ClosedStreamsCase> {};

TEST_P(ClosedStreamsE2eTest, ChangeNothingButTheEditedField) {
  const ClosedStreamsCase& c = GetParam();
  PtyProgram program = Dockward();
  program.stdin_from = c.input_closed ? Redirection::Closed() : InputFile("e\r500\rq\r");
  program.stdout_to =
      c.output_closed ? Redirection::Closed() : Redirection::File(output_dir_.File("out"));
  program.stderr_to = c.error_closed ? Redirection::Closed() : Redirection::Terminal();
  screen_.Start(program);
  ASSERT_EQ(screen_.WaitForExit(), c.status) << screen_.TrimmedScreenText();

  EXPECT_EQ(DiffRanges(c.edited ? expected_after_ : before_, DataFileBytes()),
            std::vector<std::size_t>{});
  if (c.output_closed) {
    return;
  }
  const std::string output = Text(ReadFileBytes(output_dir_.File("out")));
  if (c.status == 0) {
    EXPECT_EQ(output, SessionBytes(false));
  } else {
    const std::string head = RecordScreenBytes(Shown(0)) + std::string(kCommandPrompt);
    EXPECT_TRUE(output.starts_with(head + "Errorlevel 62 ")) << output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Closed, ClosedStreamsE2eTest,
    ::testing::Values(ClosedStreamsCase{"Input", true, false, false, kInputPastEnd, false},
                      ClosedStreamsCase{"Output", false, true, false, 0, true},
                      ClosedStreamsCase{"Error", false, false, true, 0, true},
                      ClosedStreamsCase{"OutputAndError", false, true, true, 0, true},
                      ClosedStreamsCase{"All", true, true, true, kInputPastEnd, false}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The descriptors of a running program, as the system shows them.
struct OpenDescriptor {
  int number = -1;
  bool close_on_exec = false;
};

// The descriptor on which the program holds path open; number -1 when it holds none.
OpenDescriptor DescriptorOf(pid_t pid, const std::string& path) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  const std::filesystem::path wanted = std::filesystem::canonical(path);
  for (const auto& entry : std::filesystem::directory_iterator(fds)) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) != wanted) {
      continue;
    }
    const std::string number = entry.path().filename().string();
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + number);
    std::string key;
    std::string flags;
    while (info >> key >> flags && key != "flags:") {
    }
    return {std::stoi(number), (std::stoul(flags, nullptr, 8) & O_CLOEXEC) != 0};
  }
  return {};
}

TEST_F(RedirectionE2eTest, WithOutputClosedTheDataFileTakesNoStandardNumberAndTheEditLands) {
  PtyProgram program = Dockward();
  program.stdout_to = Redirection::Closed();
  screen_.Start(program);
  ASSERT_TRUE(WaitForKeyWaits(screen_, 1)) << screen_.TrimmedScreenText();

  const OpenDescriptor data_file = DescriptorOf(screen_.ChildPid(), DataFilePath());
  EXPECT_GT(data_file.number, 2);
  EXPECT_TRUE(data_file.close_on_exec);
  TypeLine("e");
  TypeLine("500");
  screen_.Type("q\r");
  ASSERT_EQ(screen_.WaitForExit(), 0) << screen_.TrimmedScreenText();
  // The terminal shows only what was typed, as for any redirected output.
  EXPECT_EQ(TrimRight(screen_.RowText(1)), "e");
  EXPECT_EQ(TrimRight(screen_.RowText(2)), "500");
  EXPECT_EQ(DiffRanges(expected_after_, DataFileBytes()), std::vector<std::size_t>{});
}

// Whichever standard streams are closed, the data file gets a number above them: as 0 its
// bytes would be read as keys, as 1 the screens would be written into it, as 2 anything the C
// library or the C++ runtime reports on a fatal error would land at its offset 0. The program
// may end before anyone could look at its descriptors (closed input ends it at once), so the
// number is the one its open returned, as strace saw it.
struct DescriptorCase {
  const char* name;
  bool input_closed;
  bool output_closed;
  bool error_closed;
};

void PrintTo(const DescriptorCase& c, std::ostream* os) {
  *os << c.name;
}

class DataFileDescriptorE2eTest : public RedirectionE2eTest,
                                  public ::testing::WithParamInterface<DescriptorCase> {};

// The descriptor that the open of cxdata.dat returned in an strace log; -1 when none did.
int DataFileOpenedAs(const std::string& log_path) {
  std::ifstream log(log_path);
  for (std::string line; std::getline(log, line);) {
    if (line.find("\"cxdata.dat\"") != std::string::npos && line.find("= ") != std::string::npos) {
      return std::stoi(line.substr(line.rfind("= ") + 2));
    }
  }
  return -1;
}

TEST_P(DataFileDescriptorE2eTest, IsNoneOfTheStandardNumbers) {
  if (!CanTrace()) {
    GTEST_SKIP() << "strace can't trace programs here";
  }
  const DescriptorCase& c = GetParam();
  const std::string log = output_dir_.File("calls.log");
  PtyProgram program = UnderStrace(BuiltDockward(), "openat", log);
  program.stdin_from = c.input_closed ? Redirection::Closed() : InputFile("q\r");
  program.stdout_to =
      c.output_closed ? Redirection::Closed() : Redirection::File(output_dir_.File("out"));
  program.stderr_to = c.error_closed ? Redirection::Closed() : Redirection::Terminal();
  screen_.Start(program);
  ASSERT_EQ(screen_.WaitForExit(), c.input_closed ? kInputPastEnd : 0)
      << screen_.TrimmedScreenText();

  EXPECT_GT(DataFileOpenedAs(log), 2);
  EXPECT_EQ(DataFileBytes(), before_);
}

INSTANTIATE_TEST_SUITE_P(Closed, DataFileDescriptorE2eTest,
                         ::testing::Values(DescriptorCase{"Input", true, false, false},
                                           DescriptorCase{"Output", false, true, false},
                                           DescriptorCase{"Error", false, false, true},
                                           DescriptorCase{"InputAndOutput", true, true, false},
                                           DescriptorCase{"InputAndError", true, false, true},
                                           DescriptorCase{"OutputAndError", false, true, true},
                                           DescriptorCase{"All", true, true, true}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// ---------------------------------------------------------------------------------------------
// A reader of standard output that goes away (`dockward 5 | head -3`, a pager quit early) ends
// the run at once with 141, as a shell reports a program ended by a closed pipe, but on the
// program's own way out: the terminal is put back and nothing more is read or written.

// A pipe, both ends the test's: the program's standard input or output as a descriptor.
struct TestPipe {
  TestPipe() {
    if (pipe2(ends.data(), O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe2 failed");
    }
  }
  TestPipe(const TestPipe&) = delete;
  TestPipe& operator=(const TestPipe&) = delete;
  ~TestPipe() {
    CloseReadEnd();
    CloseWriteEnd();
  }
  void CloseReadEnd() { CloseEnd(ends[0]); }
  void CloseWriteEnd() { CloseEnd(ends[1]); }
  void Write(std::string_view bytes) const {
    if (write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("the test's write to its pipe failed");
    }
  }
  // What is left to read once the write end is closed.
  std::string Rest() {
    CloseWriteEnd();
    std::string rest;
    std::array<char, 256> buffer{};
    for (ssize_t got = 0; (got = read(ends[0], buffer.data(), buffer.size())) > 0;) {
      rest.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return rest;
  }

  std::array<int, 2> ends{-1, -1};

private:
  static void CloseEnd(int& fd) {
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
  }
};

// `dockward 5 | true`: the reader has gone before the first screen is written.
TEST_F(RedirectionE2eTest, AReaderGoneBeforeTheFirstScreenEndsTheRunWith141AndPutsTheTerminalBack) {
  TestPipe output;
  output.CloseReadEnd();
  Start({"5"}, Redirection::Terminal(), Redirection::Descriptor(output.ends[1]));
  output.CloseWriteEnd();
  ASSERT_EQ(screen_.WaitForExit(), 141) << screen_.TrimmedScreenText();

  EXPECT_EQ(screen_.EndingSignal(), 0) << "ended by the signal, not on its own way out";
  EXPECT_EQ(screen_.SttySettings(), screen_.SttySettingsAtStart());
  EXPECT_TRUE(screen_.CursorVisible());
  EXPECT_EQ(DataFileBytes(), before_);
}

// The reader goes away while the program waits for the next command: the question that the
// command asks is never written, its answer never read, and nothing more reaches the file.
TEST_F(RedirectionE2eTest, AReaderThatGoesAwayMidSessionEndsItBeforeAnotherKeyIsRead) {
  TestPipe keys;
  PtyProgram program = Dockward();
  program.stdin_from = Redirection::Descriptor(keys.ends[0]);
  program.stdout_to = Redirection::Pipe();
  screen_.Start(program);
  keys.Write("e\n500\n");
  ASSERT_TRUE(WaitUntil(screen_, [&] {
    return screen_.CapturedStdout() ==
           SessionBytes(false).substr(0, SessionBytes(false).rfind(kCommandPrompt) +
                                             kCommandPrompt.size());
  })) << screen_.CapturedStdout();

  screen_.StopReadingStdout();
  keys.Write("f\n300\nq\n");
  ASSERT_EQ(screen_.WaitForExit(), 141) << screen_.TrimmedScreenText();
  EXPECT_EQ(screen_.EndingSignal(), 0);
  EXPECT_EQ(keys.Rest(), "300\nq\n");
  EXPECT_EQ(DiffRanges(expected_after_, DataFileBytes()), std::vector<std::size_t>{});
}

// `dockward 5 | head -3` with the keys from the terminal: the reader goes away while the
// program waits for a key, and the run ends then, before anything is typed blind. The shell's
// prompt goes on below the half answer, not behind it.
TEST_F(RedirectionE2eTest, AReaderGoneWhileAKeyIsAwaitedEndsTheRunThen) {
  PtyProgram program = Dockward();
  program.stdout_to = Redirection::Pipe();
  screen_.Start(program);
  ASSERT_TRUE(WaitUntil(screen_, [&] {
    return screen_.CapturedStdout().ends_with(kCommandPrompt);
  })) << screen_.CapturedStdout();
  TypeKeys("ab", 2);

  screen_.StopReadingStdout();
  ASSERT_EQ(screen_.WaitForExit(), 141) << screen_.TrimmedScreenText();
  EXPECT_EQ(TrimRight(screen_.RowText(1)), "ab");
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{2, 1}));
  EXPECT_EQ(screen_.EndingSignal(), 0);
  EXPECT_EQ(screen_.SttySettings(), screen_.SttySettingsAtStart());
  EXPECT_TRUE(screen_.CursorVisible());
  EXPECT_EQ(DataFileBytes(), before_);
}

// ---------------------------------------------------------------------------------------------
// The end of the input while a line is read is error 62.

TEST_F(RedirectionE2eTest, EndOfInputAtAQuestionEndsWithErrorLevel62) {
  Start({"5"}, Redirection::Pipe(), Redirection::Terminal());
  screen_.WriteStdin("e\n");
  screen_.CloseStdin();
  ASSERT_EQ(screen_.WaitForExit(), kInputPastEnd) << screen_.TrimmedScreenText();

  // The trap's line continues behind the " > " where the answer was awaited.
  const int row = LastRowStartingWith(screen_, " > ");
  ASSERT_GT(row, 0) << screen_.TrimmedScreenText();
  EXPECT_TRUE(IsErrorLevelLine(TrimRight(screen_.RowText(row)).substr(3), kInputPastEnd));
  EXPECT_EQ(DosColour(screen_.CellAt(row, 4)), 12);
  EXPECT_EQ(TrimRight(screen_.RowText(row - 1)), kOnHandNote);
  EXPECT_EQ(DataFileBytes(), before_);
}

TEST_F(RedirectionE2eTest, EndOfInputAtThePromptFitsTheErrorLevelLineItemByItem) {
  Start({"5"}, InputFile(""), Redirection::File(output_dir_.File("out")));
  ASSERT_EQ(screen_.WaitForExit(), kInputPastEnd);

  // Behind the prompt in column 35 everything up to " on " fits; the date, printed as one
  // item, does not and begins the next line.
  const std::string head = RecordScreenBytes(Shown(0)) + std::string(kCommandPrompt);
  const std::string output = Text(ReadFileBytes(output_dir_.File("out")));
  ASSERT_TRUE(output.starts_with(head)) << output;
  ASSERT_TRUE(output.ends_with("\r\n")) << output;
  std::string line = output.substr(head.size(), output.size() - head.size() - 2);
  const std::size_t break_at = line.find(" on \r\n");
  ASSERT_EQ(break_at, std::string("Errorlevel 62 occurred at hh:mm:ss").size()) << line;
  line.erase(break_at + 4, 2);
  EXPECT_TRUE(IsErrorLevelLine(line, kInputPastEnd));
  EXPECT_EQ(DataFileBytes(), before_);
}

// ---------------------------------------------------------------------------------------------
// The program reads no further than the "q" line, so the rest of a script goes to whatever
// the shell runs next. From a pipe, where looking past the carriage return could wait, the line
// feed of a CR LF pair is left for the next command too.

struct ScriptRestCase {
  const char* name;
  std::string_view line_end;
  bool from_pipe;
  std::string_view left_before_rest;
};

void PrintTo(const ScriptRestCase& c, std::ostream* os) {
  *os << c.name;
}

class ScriptRestE2eTest : public RedirectionE2eTest,
                          public ::testing::WithParamInterface<ScriptRestCase> {};

TEST_P(ScriptRestE2eTest, IsLeftForTheNextCommand) {
  const ScriptRestCase& c = GetParam();
  const std::string end(c.line_end);
  const std::string rest = "REST 1" + end + "REST 2" + end;
  WriteFileBytes(dir_.File("script"), BytesOf("k" + end + "q" + end + rest));
  const char* script =
      c.from_pipe ? R"(cat script | { "$@" 5; cat; })" : R"({ "$@" 5; cat; } < script)";
  PtyProgram shell({"/bin/sh", "-c", script, "sh"});
  for (const std::string& word : ProgramCommand()) {
    shell.argv.push_back(word);
  }
  shell.working_directory = dir_.Path();
  shell.stdout_to = Redirection::Pipe();
  screen_.Start(shell);
  ASSERT_EQ(screen_.WaitForExit(), 0) << screen_.TrimmedScreenText();

  const std::string one_pass = RecordScreenBytes(Shown(0)) + std::string(kCommandPrompt) + "\r\n";
  EXPECT_EQ(screen_.CapturedStdout(), one_pass + one_pass + std::string(c.left_before_rest) + rest);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, ScriptRestE2eTest,
                         ::testing::Values(ScriptRestCase{"FileLf", "\n", false, ""},
                                           ScriptRestCase{"FileCr", "\r", false, ""},
                                           ScriptRestCase{"FileCrLf", "\r\n", false, ""},
                                           ScriptRestCase{"PipeLf", "\n", true, ""},
                                           ScriptRestCase{"PipeCr", "\r", true, ""},
                                           ScriptRestCase{"PipeCrLf", "\r\n", true, "\n"}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// From a file, the line feed of a CR LF pair is read like any other byte: one read a byte,
// whatever ends the lines, and no other call on standard input. The calls are those of the
// program built here, under strace.
class ScriptCallsE2eTest : public RedirectionE2eTest {};

// From a file, the line feed of a CR LF pair is read like any other byte: one read a byte,
// whatever ends the lines, and no other call on standard input.
TEST_F(ScriptCallsE2eTest, AScriptWithCrLfLineEndsFromAFileIsReadOneCallAByte) {
  if (!CanTrace()) {
    GTEST_SKIP() << "strace can't trace programs here";
  }
  const std::string script = "e\r\n500\r\nq\r\n";
  const std::string log = output_dir_.File("calls.log");
  PtyProgram program = UnderStrace(BuiltDockward(), "read,pread64,lseek", log);
  program.stdin_from = InputFile(script);
  program.stdout_to = Redirection::File(output_dir_.File("out"));
  screen_.Start(program);
  ASSERT_EQ(screen_.WaitForExit(), 0) << screen_.TrimmedScreenText();

  std::ifstream calls(log);
  std::size_t reads = 0;
  std::vector<std::string> others;
  for (std::string line; std::getline(calls, line);) {
    if (line.starts_with("read(0,")) {
      ++reads;
    } else if (line.starts_with("pread64(0,") || line.starts_with("lseek(0,")) {
      others.push_back(line);
    }
  }
  EXPECT_EQ(reads, script.size());
  EXPECT_EQ(others, std::vector<std::string>{});
  EXPECT_EQ(DiffRanges(expected_after_, DataFileBytes()), std::vector<std::size_t>{});
}

} // namespace
} // namespace dockward::test
