/*
 * Runs the whole program against a data file in a temporary directory and checks what a user would
 * find afterwards: the output, the exit status and the bytes on disk. RunProgram sets up the
 * directory, the typed input, the clock and the file system, calls RunDockward once and collects
 * the results in an Outcome before the directory goes away. The tests then compare the file with a
 * freshly built copy, so the builder must give the same bytes each time. Failures are brought in
 * through the clock, the file system or an output stream whose reader leaves; only the last test
 * runs on a terminal and calls RunDockward itself.
 */
#include "datafile_builder/data_file_builder.h"
#include "dockward/run.h"
#include "services/console/console.h"
#include "services/error.h"
#include "services/platform/native_platform.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "support/test_file_system.h"
#include "support/working_directory.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <new>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <vector>

namespace dockward {
namespace {

namespace layout = test::layout;

// Compared byte for byte, so the spelling and the blank before the second line end belong to the
// expected text.
const std::string kMissingDataFile =
    "The CXDATA.DAT file was not found in the current directory. This file is\r\n"
    "abosolutely ESSENTIAL to the operation of this program; you must run this \r\n"
    "from your Corvanox directory.\r\n";

const std::string kUsage = "Invalid Syntax\r\n"
                           "  The proper commandline for running this program is:\r\n"
                           "DOCKWARD portnum\r\n"
                           "  Where portnum is a number from 1 to 400, indicating\r\n"
                           "the port record you wish to edit.\r\n";

const std::string kPrompt = " Which one(A-K, 1-3, Q to Quit) ? ";

// A clock whose n-th reading fails with error.
class FailingClock final : public test::FakeClock {
public:
  // Readings count from 1: with failing_reading 2 the first one still gives the fake time and the
  // second one raises the error.
  FailingClock(int error, int failing_reading) : error_(error), failing_(failing_reading) {}
  LocalTime Now() override {
    if (++readings_ == failing_) {
      RaiseError(error_);
    }
    return FakeClock::Now();
  }

private:
  int error_;
  int failing_;
  int readings_ = 0;
};

// What one run left behind. unread is the typed input the run never took, write_calls includes a
// write that failed, and data_after stays empty when the run had no data file. The status starts
// at -1, which none of the tests expects.
struct Outcome {
  std::string output;
  std::string unread;
  int write_calls = 0;
  int status = -1;
  std::vector<std::string> files_after;
  test::Bytes data_after;
};

// The ports 1, 2, 4, 12 and 400 named "Port <number>".
test::DataFileBuilder NamedPorts() {
  test::DataFileBuilder file;
  for (const int port : {1, 2, 4, 12, 400}) {
    test::PortFields fields;
    fields.name = {"Port " + std::to_string(port)};
    // A production of 100 allows a stock of up to ten times as much, 1000, so the 900 typed in the
    // tests below is accepted.
    fields.production = {100, 100, 100};
    file.SetPort(port, fields);
  }
  return file;
}

// One whole run in a directory of its own, holding the data file when one is given; the
// reader of the output goes away after reader_writes writes when that is not negative.
Outcome RunProgram(const std::vector<std::string>& arguments, const std::string& typed,
                   const std::optional<test::DataFileBuilder>& file, Clock* clock = nullptr,
                   FileSystem* file_system = nullptr, int reader_writes = -1) {
  test::TempDir dir;
  // Declared after dir, so it is destroyed before the directory it was given.
  test::WorkingDirectory cwd(dir.Path());
  if (file) {
    file->WriteTo(dir.File("cxdata.dat"));
  }
  // The pointers borrow from arguments, which outlives the run. The list holds only the words
  // after the program's name.
  std::vector<const char*> argv;
  argv.reserve(arguments.size());
  for (const std::string& argument : arguments) {
    argv.push_back(argument.c_str());
  }
  test::FakeStream standard(typed);
  // All input is there from the start, so a run that asks for more than was typed meets the end of
  // input. A negative count leaves the reader in place for the whole run.
  standard.LoseReaderAfter(reader_writes);
  test::FakeClock fake_clock;
  // The platform takes plain pointers, so the native file system is kept alive here until the run
  // is over.
  const auto native_files = MakeNativeFileSystem();
  const Platform platform{nullptr,
                          &standard,
                          false,
                          false,
                          file_system != nullptr ? file_system : native_files.get(),
                          clock != nullptr ? clock : &fake_clock};
  Outcome outcome;
  outcome.status = RunDockward(platform, argv);
  outcome.output = standard.Written();
  outcome.unread = standard.Unread();
  outcome.write_calls = standard.WriteCalls();
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    outcome.files_after.push_back(entry.path().filename().string());
  }
  if (file) {
    outcome.data_after = test::ReadFileBytes(dir.File("cxdata.dat"));
  }
  return outcome;
}

TEST(RunTest, AMissingDataFileIsReportedWhateverTheCommandLineAndNothingIsCreated) {
  // The file is looked for before the command line is judged. With the file present, the empty
  // line and "abc" would give the usage and status 200, and "40000" would end with error 6.
  const std::vector<std::vector<std::string>> command_lines = {
      {"5"}, {}, {"0"}, {"abc"}, {"40000"}};
  for (const auto& arguments : command_lines) {
    SCOPED_TRACE(arguments.empty() ? "no argument" : arguments[0]);
    const Outcome outcome = RunProgram(arguments, "q\r", std::nullopt);
    EXPECT_EQ(outcome.output, kMissingDataFile);
    EXPECT_EQ(outcome.status, 53);
    EXPECT_EQ(outcome.files_after, std::vector<std::string>{});
  }
}

TEST(RunTest, ACommandLineThatNamesNoPortGivesTheUsage) {
  // The number is rounded before its range is checked: 0.4 becomes 0, -0.6 becomes -1 and 400.51
  // becomes 401, all outside 1 to 400. The file must come out byte for byte as it was built.
  const std::vector<std::vector<std::string>> command_lines = {
      {}, {"0"}, {"401"}, {"-3"}, {"0.4"}, {"abc"}, {"  "}, {"-0.6"}, {"400.51"}};
  for (const auto& arguments : command_lines) {
    SCOPED_TRACE(arguments.empty() ? "no argument" : arguments[0]);
    const Outcome outcome = RunProgram(arguments, "q\r", NamedPorts());
    EXPECT_EQ(outcome.output, kUsage);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.data_after, NamedPorts().Build());
  }
}

TEST(RunTest, TheCommandLineSelectsThePortRoundedHalvesToEven) {
  struct Case {
    std::vector<std::string> arguments;
    int port;
  };
  // A half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 400.5 gives 400, where
  // rounding up would end in the usage. The words "1" and "2" are read together as 12, and reading
  // stops at the first letter of "12abc". Only the ports named by NamedPorts can be told apart on
  // the screen, so a new case needs its port there.
  const std::vector<Case> cases = {
      {{"400"}, 400}, {{"1"}, 1},   {{"400.5"}, 400}, {{"  12"}, 12}, {{"12  "}, 12},
      {{"2.5"}, 2},   {{"3.5"}, 4}, {{"1", "2"}, 12}, {{"1.5"}, 2},   {{"12abc"}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const Outcome outcome = RunProgram(c.arguments, "q\r", NamedPorts());
    const std::string name = "Port " + std::to_string(c.port);
    // The 17 characters are the line end, 2, and the label "[A] PortName : ", 15.
    EXPECT_EQ(outcome.output.substr(0, 17 + name.size()), "\r\n[A] PortName : " + name);
    // The Q is answered with a line end, so the last prompt stands two characters before the end
    // of the output.
    EXPECT_EQ(outcome.output.substr(outcome.output.size() - kPrompt.size() - 2), kPrompt + "\r\n");
    EXPECT_EQ(outcome.status, 0);
  }
}

TEST(RunTest, ACommandLineNumberBeyondSixteenBitsEndsWithItsErrorLevel) {
  struct Case {
    std::string argument;
    std::string output;
    int status;
  };
  // 401 still fits sixteen bits and gets the usage; 40000 and -32769 do not, and fail with error 6
  // before the range can be checked.
  const std::vector<Case> cases = {
      {"40000", "Errorlevel 6 occurred at 10:59:59 on 12-22-2026.\r\n", 6},
      {"-32769", "Errorlevel 6 occurred at 10:59:59 on 12-22-2026.\r\n", 6},
      {"12.5%", "Errorlevel 13 occurred at 10:59:59 on 12-22-2026.\r\n", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const Outcome outcome = RunProgram({c.argument}, "q\r", NamedPorts());
    EXPECT_EQ(outcome.output, c.output);
    EXPECT_EQ(outcome.status, c.status);
  }
}

TEST(RunTest, TheEndOfTypedInputEndsWithError62AndKeepsTheWritesMadeBefore) {
  const Outcome outcome = RunProgram({"12"}, "e\r900\r", NamedPorts());
  // The message follows the prompt on the same line. The prompt's 34 columns and the 38 up to the
  // date make 72, and the date's 10 would pass column 80, so a line end comes before it.
  const std::string ending = kPrompt + "Errorlevel 62 occurred at 10:59:59 on \r\n12-22-2026.\r\n";
  ASSERT_GE(outcome.output.size(), ending.size());
  EXPECT_EQ(outcome.output.substr(outcome.output.size() - ending.size()), ending);
  EXPECT_EQ(outcome.status, 62);
  // The edit reached the disk when it was entered, not at Q: the stock of the first product is the
  // only field that differs.
  EXPECT_EQ(test::DiffRanges(NamedPorts().Build(), outcome.data_after),
            test::PortFieldPositions(12, {layout::kOnHand[0]}));
  EXPECT_EQ(test::Int16At(outcome.data_after, layout::PortBase(12) + 88), 900);
}

TEST(RunTest, AFullMediumEndsTheEditWithError61AndKeepsTheFieldsWrittenBefore) {
  struct Case {
    std::string typed;
    int failing_write;
    std::vector<std::size_t> changed;
  };
  // Writes count from 1. A new name writes its length byte and then its text, so a failure at the
  // second write leaves the new length with the old text. A new class writes the stored class and
  // then the price changes one by one, so a failure at the third leaves the class and the first
  // price change. Nothing already written is taken back.
  const std::vector<Case> cases = {
      {"e\r900\r", 1, {}},
      {"a\rNew Harbor\r", 2, test::PortFieldPositions(12, {layout::kPortNameLength})},
      {"b\r8\r", 3, test::PortFieldPositions(12, {layout::kStoredClass, layout::kPriceChange[0]})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    test::DataFileBuilder file = NamedPorts();
    test::PortFields port = {};
    port.name = {"Port 12"};
    port.production = {100, 100, 100};
    // Class 8 is stored as 0x0008 and differs from 0x0101 in both bytes; likewise a price change
    // of 1 turned to -1 goes from 0x0001 to 0xFFFF. So each written field shows in the comparison
    // at its full width.
    port.stored_class = 0x0101;
    port.price_change = {1, 2, 3};
    file.SetPort(12, port);
    test::TestFileSystem files;
    files.short_write_at = c.failing_write;
    const Outcome outcome = RunProgram({"12"}, c.typed + "q\r", file, nullptr, &files);
    const std::string ending = " > \r\nErrorlevel 61 occurred at 10:59:59 on 12-22-2026.\r\n";
    ASSERT_GE(outcome.output.size(), ending.size());
    EXPECT_EQ(outcome.output.substr(outcome.output.size() - ending.size()), ending);
    EXPECT_EQ(outcome.status, 61);
    // The run closes the data file exactly once, also when an error ends it.
    EXPECT_EQ(files.closes, 1);
    EXPECT_EQ(test::DiffRanges(file.Build(), outcome.data_after), c.changed);
  }
}

TEST(RunTest, ANumberBeyondSixteenBitsAtAnEditIsRefusedAndTheRunGoesOn) {
  // The same 40000 ends the run with error 6 on the command line. Here it is treated as an answer
  // out of range: the refusal is shown, the screen comes again and the Q is still read.
  const Outcome outcome = RunProgram({"12"}, "e\r40000\rq\r", NamedPorts());
  EXPECT_NE(
      outcome.output.find(
          " > \r\nIt must be at least 0 and no greater than ten times the daily production.\r\n"
          "\r\n[A] PortName : Port 12"),
      std::string::npos);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.data_after, NamedPorts().Build());
}

TEST(RunTest, TheBreakKeyEndsTheRunWithoutTheTrap) {
  // The break arrives in the middle of an answer, after the 9 and before its Enter. The unfinished
  // answer is dropped and the file stays as it was.
  const Outcome outcome = RunProgram({"12"}, "e\r9\x03", NamedPorts());
  const std::string ending = " > *Break*";
  ASSERT_GE(outcome.output.size(), ending.size());
  EXPECT_EQ(outcome.output.substr(outcome.output.size() - ending.size()), ending);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.data_after, NamedPorts().Build());
}

// Each pass writes its screen with the prompt, and each question goes out before its answer is
// read. The first write that finds the reader gone ends the run with 141: nothing is read after
// it, nothing written, and no error trap speaks.
TEST(RunTest, AReaderThatGoesAwayEndsTheRunAtTheNextWriteWith141) {
  struct Case {
    const char* when;
    std::string typed;
    int reader_writes;
    std::string unread;
    bool first_edit_lands;
  };
  // Each screen with its prompt is one write and each question another. In the third case the
  // screen, the question and the second screen get through; the 900 is already on disk when the
  // fourth write, the question for F, fails, and so the 50 stays unread. In the last case the
  // input ends at the question, and the trap's own message is the write that fails: the status is
  // 141, not 62.
  const std::vector<Case> cases = {
      {"before the first screen", "e\r900\rq\r", 0, "e\r900\rq\r", false},
      {"before a question", "e\r900\rq\r", 1, "900\rq\r", false},
      {"after an edit", "e\r900\rf\r50\rq\r", 3, "50\rq\r", true},
      {"at the line end after Q", "q\r", 1, "", false},
      {"at the error trap's message", "e\r", 2, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    const Outcome outcome =
        RunProgram({"12"}, c.typed, NamedPorts(), nullptr, nullptr, c.reader_writes);
    EXPECT_EQ(outcome.status, 141);
    EXPECT_EQ(outcome.unread, c.unread);
    // The one write beyond those allowed is the one that found the reader gone; a higher count
    // would mean that the run went on writing.
    EXPECT_EQ(outcome.write_calls, c.reader_writes + 1);
    EXPECT_EQ(outcome.output.find("Errorlevel"), std::string::npos);
    EXPECT_EQ(test::DiffRanges(NamedPorts().Build(), outcome.data_after),
              c.first_edit_lands ? test::PortFieldPositions(12, {layout::kOnHand[0]})
                                 : std::vector<std::size_t>{});
  }
}

TEST(RunTest, AFailureInsideTheTrapGivesTheFatalErrorReport) {
  struct Case {
    int error;
    int failing_reading;
    std::string before;
    std::string message;
  };
  // The number 40000 raises error 6, and the trap reads the clock twice for its message, first for
  // the time and then for the date. The reading that fails decides where the message breaks off,
  // and the status is the number of the second error, not 6.
  const std::vector<Case> cases = {
      {57, 1, "Errorlevel 6 occurred at ", "Device I/O error"},
      {99, 2, "Errorlevel 6 occurred at 10:59:59 on ", "Unprintable error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    FailingClock clock(c.error, c.failing_reading);
    const Outcome outcome = RunProgram({"40000"}, "q\r", NamedPorts(), &clock);
    // The address is checked by its shape alone. The other texts go into the expression unescaped,
    // so a new case must keep them free of characters with a special meaning there.
    const std::regex report(c.before + "\r\n" + c.message +
                            " in module DOCKWARD at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    EXPECT_TRUE(std::regex_match(outcome.output, report)) << outcome.output;
    EXPECT_EQ(outcome.status, c.error);
  }
}

// Nothing but the numbered errors and the break key is thrown on purpose. Anything else passes
// through the run to main, and the console puts the screen back on its way out.
TEST(RunTest, AnUnexpectedFailurePassesThroughWithTheScreenPutBack) {
  // Opening a file throws something that is not a numbered error; the other calls do nothing and
  // give back empty results.
  class ExhaustedFileSystem final : public FileSystem {
  public:
    SysResult Open(const std::string&, FileAccess) override { throw std::bad_alloc(); }
    SysResult CreateExclusiveAndFlushDirectory(const std::string&) override { return {}; }
    SysResult ChangeDirectory(const std::string&) override { return {}; }
    std::vector<std::string> ListCurrentDirectory() override { return {}; }
    SysResult ReadAt(int, std::span<std::uint8_t>, std::int64_t) override { return {}; }
    SysResult WriteAt(int, std::span<const std::uint8_t>, std::int64_t) override { return {}; }
    SysResult Flush(int) override { return {}; }
    void Close(int) override {}
    SysResult CreateExclusive(const std::string&) override { return {}; }
    OpenedRegularFile OpenRegularForReading(const std::string&) override { return {}; }
    SysResult Remove(const std::string&) override { return {}; }
    SysResult FlushDirectory(const std::string&) override { return {}; }
    std::optional<FileIdentity> IdentityOf(int) override { return std::nullopt; }
    std::optional<FileIdentity> IdentityOfName(const std::string&) override { return std::nullopt; }
    SysResult Lock(int, int) override { return {}; }
    void Unlock(int) override {}
    FileFailure Failure(int, FileOperation) const override { return {}; }
    std::string ResolvedName(const std::string& name) override { return name; }
    std::optional<std::uint64_t> LinkCount(int) override { return std::nullopt; }
    bool IsNameTaken(int) const override { return false; }
  };
  test::FakeTerminal terminal;
  // The answer to a request for the cursor's position: row 3, column 1.
  terminal.AnswerCursorRequestsWith("\x1b[3;1R");
  test::FakeClock clock;
  ExhaustedFileSystem files;
  const Platform platform{&terminal, nullptr, true, true, &files, &clock};
  const std::vector<const char*> arguments = {"5"};
  EXPECT_THROW(RunDockward(platform, arguments), std::bad_alloc);
  // The sequence must be the very last thing written, so no message of the run may follow it.
  EXPECT_TRUE(terminal.Written().ends_with(TerminalRestoreSequence())) << terminal.Written();
}

} // namespace
} // namespace dockward
