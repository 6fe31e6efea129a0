// The built dockward-ports against the real machine: killed, or failed by a full disk or a
// medium fault, at each of its system calls in turn (injected by strace), beside a second run
// and beside dockward, on a file replaced under it, with a signal or a failing standard output
// at the end. Every time, the data file holds the old or the new values and nothing between.

#include "datafile_builder/data_file_builder.h"
#include "e2e/ports_fixture.h"
#include "support/traced_program.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dockward::test {
namespace {

constexpr int kMostCalls = 40;

// Several fields of several ports, names among them.
constexpr std::string_view kBatch =
    "{\"port\":9,\"fuel_ore_on_hand\":50,\"name\":\"Ninth Dock\"}\n"
    "{\"port\":5,\"organics_on_hand\":60,\"last_robber\":9}\n"
    "{\"port\":7,\"last_ship\":\"Night Wren\",\"equipment_production\":250}\n"
    "{\"port\":6,\"fuel_ore_price_change\":40}\n";

class CrashPortsE2eTest : public PortsE2eTest {
protected:
  void SetUp() override {
    DataFileBuilder file;
    for (const int port : {5, 6, 7, 8, 9}) {
      file.SetPort(port, OpenPort());
    }
    WriteDataFile(file);
    before_ = DataFileBytes();
    old_ = Shown();
    std::ofstream(dir_.File("in.jsonl"), std::ios::binary) << kBatch;
    const ProgramRun whole = Ports({"apply", "in.jsonl"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    new_ = Shown();
    ASSERT_NE(new_, old_);
    Restore();
  }

  void Restore() const { WriteFileBytes(DataFilePath(), before_); }
  std::string Shown() const { return Ports({"show", "all", "--json"}).out; }
  bool JournalLeft() const { return std::filesystem::exists(dir_.File("cxdata.dat-journal")); }
  // Waits until a run has made its journal: it holds the writers' lock then, and has read the
  // records it writes.
  void AwaitJournal() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!JournalLeft() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(JournalLeft()) << "no run made its journal within 30 seconds";
  }

  // dockward-ports with arguments under strace, which tampers with its calls as inject says.
  // LeakSanitizer refuses to run under a tracer, so a sanitized build's is turned off.
  ProgramRun Injected(const std::string& inject, const std::vector<std::string>& arguments,
                      std::string_view input = {}) const {
    const char* asan_options = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> command = {
        "env",
        "ASAN_OPTIONS=" + std::string(asan_options != nullptr ? asan_options : "") +
            ":detect_leaks=0",
        "strace",
        "-qq",
        "-f",
        "-o",
        "/dev/null",
        "-e",
        inject};
    const std::vector<std::string> program = PortsProgramCommand();
    command.insert(command.end(), program.begin(), program.end());
    return RunRedirected(command, arguments, dir_.Path(), input);
  }
  // A shell script run in the test's directory, with the program's words as "$@".
  ProgramRun Script(const std::string& script, std::string_view input = {}) const {
    std::vector<std::string> command = {"sh", "-c", script, "sh"};
    const std::vector<std::string> program = PortsProgramCommand();
    command.insert(command.end(), program.begin(), program.end());
    return RunRedirected(command, {}, dir_.Path(), input);
  }

  Bytes before_;
  std::string old_;
  std::string new_;
};

bool CanTraceHere() {
  return std::getenv("DOCKWARD_PORTS_E2E_COMMAND") == nullptr && CanTrace();
}

// A build for Windows, run under Wine: no file size limit reaches it as one, and a closed pipe
// is a failed write like any other.
bool RunsWindowsProgram() {
  return PortsProgramCommand().back().ends_with(".exe");
}

// SIGKILL at each write, each flush and the journal's removal in turn; then the next command.
TEST_F(CrashPortsE2eTest, AKillAtEachCallLeavesTheOldOrTheNewValues) {
  if (!CanTraceHere()) {
    GTEST_SKIP() << "strace can't trace the program here";
  }
  for (const std::string call : {"pwrite64", "fdatasync", "fsync", "unlink"}) {
    int kills = 0;
    for (int when = 1; when <= kMostCalls; ++when) {
      SCOPED_TRACE(call + " " + std::to_string(when));
      Restore();
      const ProgramRun run = Injected(
          "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(when), {"apply", "in.jsonl"});
      if (run.status == 0) {
        break;
      }
      ++kills;
      EXPECT_EQ(run.status, 128 + SIGKILL) << run.err;
      const std::string shown = Shown();
      EXPECT_TRUE(shown == old_ || shown == new_);
      EXPECT_FALSE(JournalLeft());
    }
    EXPECT_GE(kills, 1) << call;
  }
}

// A full disk and a medium fault at each write and flush in turn: the file as it was, the
// failure's number, and a message that says so; past the commit point (the directory's flush
// after the journal's removal), every change, and a message that says so.
TEST_F(CrashPortsE2eTest, AFullDiskOrAFaultAtEachCallWritesNothing) {
  if (!CanTraceHere()) {
    GTEST_SKIP() << "strace can't trace the program here";
  }
  struct Case {
    std::string call;
    std::string error;
    int status;
  };
  const std::vector<Case> cases = {
      {"pwrite64", "ENOSPC", 61}, {"pwrite64", "EIO", 25}, {"pwrite64", "EFBIG", 61},
      {"fdatasync", "EIO", 25},   {"fsync", "EIO", 25},    {"fdatasync", "ENOSPC", 61},
  };
  for (const Case& c : cases) {
    int failures = 0;
    for (int when = 1; when <= kMostCalls; ++when) {
      SCOPED_TRACE(c.call + " " + c.error + " " + std::to_string(when));
      Restore();
      const ProgramRun run =
          Injected("inject=" + c.call + ":error=" + c.error + ":when=" + std::to_string(when),
                   {"apply", "-v", "in.jsonl"});
      if (run.status == 0) {
        break;
      }
      ++failures;
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.out, "");
      EXPECT_FALSE(JournalLeft());
      if (run.err.find("after every change was written") != std::string::npos) {
        EXPECT_EQ(Shown(), new_);
        continue;
      }
      EXPECT_TRUE(run.err.ends_with("; nothing written\n")) << run.err;
      EXPECT_EQ(DataFileBytes(), before_);
    }
    EXPECT_GE(failures, 2) << c.call << " " << c.error;
  }
}

// A file size limit below the records: the writes stop at the first field beyond it, and only
// what they stored is put back, below the limit; no journal stays, and the next command under
// the same limit runs as any other.
TEST_F(CrashPortsE2eTest, AFileSizeLimitPutsBackWhatWasWritten) {
  if (RunsWindowsProgram()) {
    GTEST_SKIP() << "Windows has no file size limit";
  }
  const ProgramRun run = Script("ulimit -f 100 && exec \"$@\" apply in.jsonl");
  EXPECT_EQ(run.status, 61);
  EXPECT_EQ(run.err, "dockward-ports: cxdata.dat: Disk full (error 61); nothing written\n");
  EXPECT_FALSE(JournalLeft());
  EXPECT_EQ(DataFileBytes(), before_);
  const ProgramRun shown = Script("ulimit -f 100 && exec \"$@\" show 5");
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.err, "");
}

// A directory that may not be written takes no journal, so nothing is written. Root passes every
// permission check: the run is made as the user nobody, in a directory of root's.
TEST_F(CrashPortsE2eTest, ADirectoryThatMayNotBeWrittenGetsNothing) {
  if (geteuid() != 0 || RunsWindowsProgram() ||
      std::system("command -v setpriv >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs root, to run the program as another user";
  }
  namespace fs = std::filesystem;
  fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  fs::permissions(DataFilePath(), fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::group_write |
                                      fs::perms::others_read | fs::perms::others_write);
  std::vector<std::string> command = {"setpriv", "--reuid=65534", "--regid=65534",
                                      "--clear-groups"};
  const std::vector<std::string> program = PortsProgramCommand();
  command.insert(command.end(), program.begin(), program.end());
  // The build may lie where the user nobody can't reach it, or its emulator may not start
  // for him.
  if (RunRedirected(command, {"--version"}, dir_.Path(), "").status != 0) {
    GTEST_SKIP() << "the user nobody can't run the program here";
  }
  const ProgramRun run = RunRedirected(command, {"apply"}, dir_.Path(), kBatch);
  EXPECT_EQ(run.status, 75);
  EXPECT_EQ(run.err, "dockward-ports: cxdata.dat-journal can't be created: Path/File access "
                     "error (error 75); nothing written\n");
  EXPECT_EQ(DataFileBytes(), before_);
}

// A signal while the fields are written is acted on once everything is written and told.
TEST_F(CrashPortsE2eTest, ASignalDuringTheWritesEndsTheRunAfterItsOutput) {
  if (!CanTraceHere()) {
    GTEST_SKIP() << "strace can't trace the program here";
  }
  const ProgramRun quiet = Ports({"apply", "-v", "in.jsonl"});
  const std::string lines = quiet.out;
  ASSERT_EQ(Lines(lines).size(), 7u) << quiet.err;
  for (const auto& [name, number] :
       std::vector<std::pair<std::string, int>>{{"SIGTERM", 15}, {"SIGINT", 2}, {"SIGHUP", 1}}) {
    SCOPED_TRACE(name);
    Restore();
    const ProgramRun run =
        Injected("inject=pwrite64:signal=" + name + ":when=3", {"apply", "-v", "in.jsonl"});
    EXPECT_EQ(run.status, 128 + number);
    EXPECT_EQ(run.out, lines);
    EXPECT_EQ(run.err, "dockward-ports: apply: 4 lines, 4 ports, 7 fields written\n");
    EXPECT_EQ(Shown(), new_);
    EXPECT_FALSE(JournalLeft());
  }
}

// A standard output that fails after the writes: the status says so, and the message that the
// changes are all in the file. A small output fails at the end, a large one on the way.
TEST_F(CrashPortsE2eTest, AFailingOutputAfterTheWritesSaysEveryChangeWasWritten) {
  std::string all_ports;
  for (int port = 1; port <= 400; ++port) {
    all_ports += "{\"port\":" + std::to_string(port) +
                 ",\"last_robber\":" + std::to_string(2 + port % 100) + "}\n";
  }
  std::ofstream(dir_.File("all.jsonl"), std::ios::binary) << all_ports;
  for (const std::string input : {"in.jsonl", "all.jsonl"}) {
    SCOPED_TRACE(input);
    Restore();
    ASSERT_EQ(Ports({"apply", input}).status, 0);
    const Bytes written = DataFileBytes();
    Restore();
    const ProgramRun full = Script("exec \"$@\" apply -v " + input + " >/dev/full");
    EXPECT_EQ(full.status, 74);
    EXPECT_TRUE(full.err.ends_with(
        "dockward-ports: standard output: write error; every change was written\n"))
        << full.err;
    EXPECT_EQ(DataFileBytes(), written);
    Restore();
    const ProgramRun closed = Script("{ sleep 0.3; \"$@\" apply -v " + input +
                                     " 2>err; echo $? >status; } | true; sleep 0.1");
    std::string status;
    std::ifstream(dir_.File("status")) >> status;
    std::stringstream err;
    err << std::ifstream(dir_.File("err")).rdbuf();
    if (RunsWindowsProgram()) {
      EXPECT_TRUE(status == "141" || status == "74") << status;
      EXPECT_NE(err.str().find("; every change was written"), std::string::npos) << err.str();
    } else {
      EXPECT_EQ(status, "141");
      EXPECT_TRUE(err.str().ends_with(
          "dockward-ports: standard output: its reader went away; every change was written\n"))
          << err.str();
    }
    EXPECT_EQ(DataFileBytes(), written);
    EXPECT_FALSE(JournalLeft());
  }
}

// A run that keeps its input open, given a first piece (a line and blank lines) and then held
// until the test creates the file "go": its record is read, and written only once the test has
// done what it does meanwhile. The piece is larger than a pipe and the program's first read
// together, so that once cat has written it all (the file "sent"), the program has taken its
// first line.
class HeldRun {
public:
  HeldRun(const std::string& directory, std::string line, const std::function<ProgramRun()>& run)
      : directory_(directory) {
    std::filesystem::remove(directory + "/go");
    std::filesystem::remove(directory + "/sent");
    line.resize(std::size_t{3} * 65536, '\n');
    std::ofstream(directory + "/first.jsonl", std::ios::binary) << line;
    thread_ = std::thread([this, run] { run_ = run(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(directory + "/sent") &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ProgramRun Finish() {
    std::ofstream(directory_ + "/go") << "";
    thread_.join();
    return run_;
  }

private:
  std::string directory_;
  std::thread thread_;
  ProgramRun run_;
};

class HeldPortsE2eTest : public CrashPortsE2eTest {
protected:
  HeldRun StartHeldApply(const std::string& line) const {
    return HeldRun(dir_.Path(), line, [this] {
      return Script("{ cat first.jsonl; touch sent; while [ ! -e go ]; do sleep 0.05; done; } | "
                    "\"$@\" apply");
    });
  }
};

// One run raises the stock within the production, the other lowers the production within the
// stock: each passes alone, not both. The run that writes second checks the record again as
// the first left it.
TEST_F(HeldPortsE2eTest, TwoWritersAtOnceNeverLeaveARecordThatBreaksARule) {
  const std::vector<std::pair<std::string, std::function<ProgramRun()>>> writers = {
      {"dockward-ports apply",
       [this] { return Ports({"apply"}, "{\"port\":5,\"fuel_ore_production\":60}\n"); }},
      {"dockward", [this] { return Dockward(5, "h\r60\rq\r"); }},
  };
  for (const auto& [name, write] : writers) {
    SCOPED_TRACE(name);
    Restore();
    HeldRun held = StartHeldApply(R"({"port":5,"fuel_ore_on_hand":1000})");
    EXPECT_EQ(write().status, 0);
    const ProgramRun run = held.Finish();
    EXPECT_EQ(run.status, 65);
    EXPECT_NE(run.err.find("port 5: fuel_ore_on_hand 1000 "), std::string::npos) << run.err;
    const ProgramRun checked = Ports({"check", "5"});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(Int16At(DataFileBytes(), layout::PortBase(5) + layout::kProduction[0].offset), 60);
  }
}

TEST_F(HeldPortsE2eTest, AReplacedOrRemovedFileGetsNothing) {
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"replaced",
       [this] {
         std::filesystem::copy_file(DataFilePath(), dir_.File("copy"));
         std::filesystem::rename(dir_.File("copy"), DataFilePath());
       }},
      {"removed", [this] { std::filesystem::remove(DataFilePath()); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    Restore();
    HeldRun held = StartHeldApply(R"({"port":5,"fuel_ore_on_hand":50})");
    change();
    const ProgramRun run = held.Finish();
    EXPECT_EQ(run.status, 75);
    EXPECT_EQ(run.err, "dockward-ports: cxdata.dat was replaced or removed while dockward-ports "
                       "ran; nothing written\n");
    EXPECT_FALSE(JournalLeft());
  }
  EXPECT_FALSE(std::filesystem::exists(DataFilePath()));
}

// The writers' lock of the data file, as another run of dockward-ports holds it, given up
// after a while.
class LockHeldElsewhere {
public:
  explicit LockHeldElsewhere(const std::string& path)
      : fd_(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(Set(F_WRLCK), 0);
  }
  LockHeldElsewhere(const LockHeldElsewhere&) = delete;
  LockHeldElsewhere& operator=(const LockHeldElsewhere&) = delete;
  ~LockHeldElsewhere() { close(fd_); }
  // Watches a run: once it says that it waits for the lock, does what before does and gives
  // the lock up.
  ErrWatch ReleaseWhenWaitedFor(std::function<void()> before = {}) {
    return [this, before = std::move(before)](const std::string& err) {
      if (held_ && err.find(kWaitNote) != std::string::npos) {
        if (before) {
          before();
        }
        EXPECT_EQ(Set(F_UNLCK), 0);
        held_ = false;
      }
    };
  }

  static constexpr std::string_view kWaitNote =
      "dockward-ports: waiting for another dockward-ports run to finish with cxdata.dat\n";

private:
  int Set(short type) const {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = off_t{1} << 40;
    range.l_len = 1;
    return fcntl(fd_, F_OFD_SETLK, &range);
  }

  int fd_;
  bool held_ = true;
};

// The lock another run holds is waited for, and said so after a second; the game's own reads
// and writes of the records pass it.
// Writes an amount into port 5's fuel ore on hand, as the game would, with a plain write.
void WriteOnHandAsTheGame(const std::string& path, std::int16_t amount) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(layout::PortBase(5) + layout::kOnHand[0].offset - 1));
  const char bytes[2] = {static_cast<char>(amount & 0xff), static_cast<char>(amount >> 8)};
  file.write(bytes, 2);
}

// A slow disk: the journal's flush takes three seconds. The game's write meanwhile is
// seen when the records are read again with the journal on the disk, and the run's change,
// checked against it, is refused; a second run meanwhile waits for the first, which holds the
// writers' lock, and doesn't write beside it.
TEST_F(CrashPortsE2eTest, ASlowJournalFlushNeitherHidesAWriteNorLetsASecondRunIn) {
  if (!CanTraceHere()) {
    GTEST_SKIP() << "strace can't trace the program here";
  }
  const std::string slow = "inject=fdatasync:delay_enter=3000000:when=1";
  std::thread game([this] {
    AwaitJournal();
    WriteOnHandAsTheGame(DataFilePath(), 900);
  });
  const ProgramRun run = Injected(slow, {"set", "5", "fuel_ore_production=60"});
  game.join();
  EXPECT_EQ(run.status, 65) << run.err;
  EXPECT_NE(run.err.find("no longer passes; nothing written"), std::string::npos) << run.err;
  EXPECT_EQ(Ports({"check", "5"}).status, 0);
  EXPECT_FALSE(JournalLeft());

  Restore();
  ProgramRun second;
  std::thread other([this, &second] {
    AwaitJournal();
    second = Ports({"set", "6", "fuel_ore_on_hand=450"});
  });
  const ProgramRun first = Injected(slow, {"set", "5", "fuel_ore_on_hand=400"});
  other.join();
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err, LockHeldElsewhere::kWaitNote);
  const Bytes after = DataFileBytes();
  EXPECT_EQ(Int16At(after, layout::PortBase(5) + layout::kOnHand[0].offset), 400);
  EXPECT_EQ(Int16At(after, layout::PortBase(6) + layout::kOnHand[0].offset), 450);
}

// A file system that can't bring a directory to the disk (fsync gives EINVAL) keeps its names
// some other way: the run writes as on any other.
TEST_F(CrashPortsE2eTest, ADirectoryThatCantBeFlushedIsNoFailure) {
  if (!CanTraceHere()) {
    GTEST_SKIP() << "strace can't trace the program here";
  }
  const ProgramRun run =
      Injected("inject=fsync:error=EINVAL", {"apply", "--undo", "u.jsonl", "in.jsonl"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Shown(), new_);
  EXPECT_FALSE(JournalLeft());
  EXPECT_TRUE(std::filesystem::exists(dir_.File("u.jsonl")));
}

// Too few open files, at each limit that stops the run: the message names what could not be
// opened or made, and no journal is said to be unreadable where there is none.
TEST_F(CrashPortsE2eTest, TooFewOpenFilesNamesWhatCouldNotBeOpened) {
  if (RunsWindowsProgram()) {
    GTEST_SKIP() << "Windows has no limit of open files to set";
  }
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own, which the limit takes "
                  "away, and then takes the program's calls for faults";
#endif
#endif
  int failures = 0;
  for (int limit = 4; limit <= 12; ++limit) {
    SCOPED_TRACE(limit);
    const ProgramRun run = Script("ulimit -n " + std::to_string(limit) +
                                  " && exec \"$@\" apply --undo u.jsonl in.jsonl");
    std::filesystem::remove(dir_.File("u.jsonl"));
    if (run.status == 0) {
      break;
    }
    // Too few for the loader of a build that loads the C++ runtime: the program never ran.
    if (run.err.find("error while loading shared libraries") != std::string::npos) {
      continue;
    }
    ++failures;
    EXPECT_EQ(run.err.find("cxdata.dat-journal can't be read"), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.starts_with("dockward-ports: cxdata.dat") ||
                run.err.starts_with("dockward-ports: apply: u.jsonl"))
        << run.err;
    EXPECT_EQ(DataFileBytes(), before_);
    EXPECT_FALSE(JournalLeft());
  }
  EXPECT_GE(failures, 1);
}

// A journal is the same bytes on every machine: the one that the Windows build leaves, killed
// after its first field, the Linux build finishes, and the other way round. It runs where the
// tests run against the Windows build under Wine, beside the native build.
TEST_F(CrashPortsE2eTest, AJournalOfTheOtherMachinesBuildIsFinished) {
  if (!RunsWindowsProgram() || !CanTrace()) {
    GTEST_SKIP() << "needs the Windows build under Wine, beside the native one, and strace";
  }
  const std::vector<std::string> native = {DOCKWARD_PORTS_BINARY};
  const std::vector<std::string> windows = PortsProgramCommand();
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> ways = {
      {windows, native}, {native, windows}};
  for (const auto& [killed, finisher] : ways) {
    SCOPED_TRACE(killed.back());
    Restore();
    // Only the data file's writes are counted, whatever else Wine writes.
    std::vector<std::string> command = {
        "strace",       "-qq",       "-f",
        "-o",           "/dev/null", "-P",
        DataFilePath(), "-e",        "inject=pwrite64:signal=SIGKILL:when=2"};
    command.insert(command.end(), killed.begin(), killed.end());
    RunRedirected(command, {"apply", "in.jsonl"}, dir_.Path(), {});
    ASSERT_TRUE(JournalLeft());
    ASSERT_NE(DataFileBytes(), before_);
    const ProgramRun finished = RunRedirected(finisher, {"show", "5"}, dir_.Path(), {});
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(finished.err, "dockward-ports: put back in cxdata.dat the old values that a "
                            "dockward-ports run cut short had begun to overwrite, from "
                            "cxdata.dat-journal\n");
    EXPECT_EQ(DataFileBytes(), before_);
    EXPECT_FALSE(JournalLeft());
  }
}

TEST_F(CrashPortsE2eTest, ALockHeldElsewhereIsWaitedFor) {
  LockHeldElsewhere lock(DataFilePath());
  EXPECT_EQ(Dockward(5, "e\r400\rq\r").status, 0);
  const ProgramRun run = Ports({"apply", "in.jsonl"}, {}, lock.ReleaseWhenWaitedFor());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, LockHeldElsewhere::kWaitNote);
  EXPECT_EQ(Int16At(DataFileBytes(), layout::PortBase(5) + layout::kOnHand[0].offset), 400);
}

// A journal beside the file while another run holds the lock is that run's, still writing:
// the next command leaves it alone until the lock is given up.
TEST_F(CrashPortsE2eTest, TheJournalOfARunStillWritingIsLeftAlone) {
  std::ofstream(dir_.File("cxdata.dat-journal"), std::ios::binary) << "DWJRNL02";
  bool journal_while_held = false;
  {
    LockHeldElsewhere lock(DataFilePath());
    const ProgramRun shown = Ports(
        {"show", "5"}, {}, lock.ReleaseWhenWaitedFor([&] { journal_while_held = JournalLeft(); }));
    EXPECT_EQ(shown.status, 0);
    EXPECT_TRUE(shown.err.starts_with(LockHeldElsewhere::kWaitNote)) << shown.err;
  }
  EXPECT_TRUE(journal_while_held);
  EXPECT_FALSE(JournalLeft());
  EXPECT_EQ(DataFileBytes(), before_);
}

} // namespace
} // namespace dockward::test
