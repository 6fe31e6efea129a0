// The built dockward-ports under strace: a run killed under one name of a symlinked data file is
// put back under the other, and an undo file in a subdirectory is created exclusively, without
// following a link, and its own directory brought to the disk. Not for a program started
// through an emulator, which makes calls of its own.

#include "datafile_builder/data_file_builder.h"
#include "e2e/ports_fixture.h"
#include "support/traced_program.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace dockward::test {
namespace {

namespace fs = std::filesystem;

// The data file in real/, and game/cxdata.dat a symlink to it.
class TracedNamesE2eTest : public PortsE2eTest {
protected:
  void SetUp() override {
    if (std::getenv("DOCKWARD_PORTS_E2E_COMMAND") != nullptr || !CanTrace()) {
      GTEST_SKIP() << "needs strace and the native program";
    }
    DataFileBuilder file;
    file.SetPort(5, OpenPort());
    WriteDataFile(file);
    before_ = DataFileBytes();
    fs::create_directory(dir_.File("real"));
    fs::create_directory(dir_.File("game"));
    fs::rename(DataFilePath(), Real());
    fs::create_symlink("../real/cxdata.dat", dir_.File("game/cxdata.dat"));
  }
  std::string Real() const { return dir_.File("real/cxdata.dat"); }

  // The program under strace with the options given, in the directory named.
  ProgramRun Traced(const std::vector<std::string>& options, const std::string& directory,
                    const std::vector<std::string>& arguments) const {
    const char* asan_options = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> command = {
        "env",
        "ASAN_OPTIONS=" + std::string(asan_options != nullptr ? asan_options : "") +
            ":detect_leaks=0",
        "strace", "-qq"};
    command.insert(command.end(), options.begin(), options.end());
    const std::vector<std::string> program = PortsProgramCommand();
    command.insert(command.end(), program.begin(), program.end());
    return RunRedirected(command, arguments, dir_.File(directory), {});
  }

  Bytes before_;
};

// Killed as it writes its second field, so that the first is in the file; the journal lies
// beside the file itself, and the next command under the other name puts the old bytes back.
TEST_F(TracedNamesE2eTest, ARunKilledUnderOneNameIsPutBackUnderTheOther) {
  for (const auto& [killed, found] : {std::pair{"game", "real"}, std::pair{"real", "game"}}) {
    SCOPED_TRACE(std::string(killed) + " then " + found);
    WriteFileBytes(Real(), before_);
    const ProgramRun cut =
        Traced({"-o", "/dev/null", "-e", "inject=pwrite64:signal=KILL:when=3"}, killed,
               {"set", "5", "fuel_ore_on_hand=900", "name=Beta", "last_robber=9"});
    ASSERT_EQ(cut.status, 128 + SIGKILL) << cut.err;
    ASSERT_NE(ReadFileBytes(Real()), before_);
    EXPECT_TRUE(fs::exists(dir_.File("real/cxdata.dat-journal")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_.File("game/cxdata.dat-journal"))));
    const ProgramRun next =
        RunRedirected(PortsProgramCommand(), {"show", "5"}, dir_.File(found), {});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_TRUE(next.err.starts_with("dockward-ports: put back in cxdata.dat the old values"))
        << next.err;
    EXPECT_EQ(ReadFileBytes(Real()), before_);
    EXPECT_FALSE(fs::exists(dir_.File("real/cxdata.dat-journal")));
  }
}

TEST_F(TracedNamesE2eTest, AnUndoFileInASubdirectoryIsMadeThereAndItsDirectoryFlushed) {
  fs::create_directory(dir_.File("real/sub"));
  const std::string log = dir_.File("trace.log");
  const ProgramRun run = Traced({"-o", log, "-e", "trace=open,openat,fsync"}, "real",
                                {"set", "5", "class=7", "--undo", "sub/u.jsonl"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream trace(log);
  const auto has = [](const std::string& line, std::initializer_list<std::string_view> words) {
    return std::all_of(words.begin(), words.end(),
                       [&](std::string_view word) { return line.find(word) != line.npos; });
  };
  const std::regex result(R"re(= (\d+)$)re");
  bool made = false;
  std::string directory_fd;
  bool flushed = false;
  std::string calls;
  for (std::string line; std::getline(trace, line);) {
    calls += line + "\n";
    std::smatch match;
    if (has(line, {"\"sub/u.jsonl\"", "O_CREAT", "O_EXCL", "O_NOFOLLOW"})) {
      made = true;
    } else if (made && has(line, {"\"sub/\"", "O_DIRECTORY"}) &&
               std::regex_search(line, match, result)) {
      directory_fd = match[1];
    } else if (!directory_fd.empty() && line.starts_with("fsync(" + directory_fd + ")") &&
               line.ends_with("= 0")) {
      flushed = true;
      break;
    }
  }
  EXPECT_TRUE(made) << calls;
  EXPECT_FALSE(directory_fd.empty()) << calls;
  EXPECT_TRUE(flushed) << calls;
}

} // namespace
} // namespace dockward::test
