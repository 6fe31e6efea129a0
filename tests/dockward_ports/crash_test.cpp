// Crash tests in the manner of SQLite's: a run of apply on a batch of ports is cut after each of
// the changes it makes to the disk in turn, with what it had not yet brought to the disk lost,
// kept or torn, and the next command then finds the data file as it was before the run or as the
// whole run leaves it, byte for byte, and no journal beside it. The failures the file system
// gives are errno values, so the test is built where the file system speaks errno: the POSIX
// builds.

#include "datafile_builder/data_file_builder.h"
#include "dockward_ports/ports_run_fixture.h"
#include "dockward_ports/run.h"
#include "support/captured_script_streams.h"
#include "support/crash_file_system.h"
#include "support/temp_dir.h"
#include "support/working_directory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward::ports {
namespace {

using test::Bytes;
using test::CrashFileSystem;
using Files = std::map<std::string, Bytes>;

constexpr std::string_view kDataFile = "cxdata.dat";

// Several fields of several ports, names among them, in lines out of file order.
constexpr std::string_view kBatch =
    "{\"port\":9,\"fuel_ore_on_hand\":50,\"name\":\"Ninth Dock\"}\n"
    "{\"port\":5,\"organics_on_hand\":60,\"last_robber\":9}\n"
    "{\"port\":7,\"last_ship\":\"Night Wren\",\"equipment_production\":250}\n"
    "{\"port\":6,\"fuel_ore_price_change\":40}\n"
    "{\"port\":5,\"equipment_on_hand\":70}\n";

class CrashTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::DataFileBuilder file;
    for (const int number : {5, 6, 7, 8, 9}) {
      file.SetPort(number, TradingPort());
    }
    before_ = file.Build();
    std::ofstream(dir_.File("in.jsonl"), std::ios::binary) << kBatch;
    CrashFileSystem whole({{std::string(kDataFile), before_}});
    EXPECT_EQ(Run(whole, {"apply", "in.jsonl"}), 0);
    after_ = whole.Files().at(std::string(kDataFile));
    changes_ = whole.Changes();
    ASSERT_NE(after_, before_);
  }

  static int Run(FileSystem& files, std::vector<const char*> arguments) {
    test::CapturedScriptStreams streams;
    return RunPorts(files, streams, arguments);
  }

  // The apply cut after its count-th change: what the disk holds after the cut.
  Files CutApply(int count, const CrashFileSystem::KeepRule& keep) const {
    CrashFileSystem files({{std::string(kDataFile), before_}});
    files.CutAfter(count);
    EXPECT_THROW(Run(files, {"apply", "in.jsonl"}), CrashFileSystem::Cut);
    return files.AfterCut(keep);
  }

  // The next command on what the cut left: the data file holds the old or the new bytes, and
  // nothing else is left in the directory.
  ::testing::AssertionResult RecoversToOldOrNew(const Files& left, const char* command) const {
    CrashFileSystem files(left);
    const int status = Run(files, {command, "5"});
    const Files recovered = files.Files();
    if (recovered.size() != 1 || !recovered.contains(std::string(kDataFile))) {
      return ::testing::AssertionFailure() << recovered.size() << " files left";
    }
    const Bytes& bytes = recovered.at(std::string(kDataFile));
    if (bytes != before_ && bytes != after_) {
      return ::testing::AssertionFailure() << "a data file neither old nor new";
    }
    if (status != 0 && status != 1) {
      return ::testing::AssertionFailure() << "status " << status;
    }
    return ::testing::AssertionSuccess();
  }

  test::TempDir dir_;
  test::WorkingDirectory cwd_{dir_.Path()};
  Bytes before_;
  Bytes after_;
  int changes_ = 0;
};

TEST_F(CrashTest, ACutAtEveryChangeLeavesTheOldOrTheNewFile) {
  ASSERT_GE(changes_, 10);
  for (int count = 1; count < changes_; ++count) {
    SCOPED_TRACE("cut after change " + std::to_string(count));
    EXPECT_TRUE(RecoversToOldOrNew(CutApply(count, test::KeepNone), "show"));
    EXPECT_TRUE(RecoversToOldOrNew(CutApply(count, test::KeepAll), "check"));
    for (unsigned seed = 0; seed < 40; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      EXPECT_TRUE(RecoversToOldOrNew(CutApply(count, test::KeepAtRandom(seed)), "show"));
    }
  }
}

// Once the journal is on the disk, a cut of the field writes with all of them kept leaves a
// data file that is neither: only the journal can bring back the old one.
TEST_F(CrashTest, TheJournalPutsBackWhatACutLeftHalfWritten) {
  bool half_written_seen = false;
  for (int count = 1; count < changes_; ++count) {
    const Files left = CutApply(count, test::KeepAll);
    const Bytes& data = left.at(std::string(kDataFile));
    half_written_seen = half_written_seen || (data != before_ && data != after_);
  }
  EXPECT_TRUE(half_written_seen);
}

// A cut of the recovery itself, at each of its changes: the command after it finishes it.
TEST_F(CrashTest, ACutRecoveryIsFinishedByTheNextCommand) {
  for (int count = 1; count < changes_; ++count) {
    const Files left = CutApply(count, test::KeepAll);
    CrashFileSystem recovery(left);
    Run(recovery, {"show", "5"});
    for (int recovery_count = 1; recovery_count < recovery.Changes(); ++recovery_count) {
      SCOPED_TRACE("apply cut after " + std::to_string(count) + ", recovery after " +
                   std::to_string(recovery_count));
      CrashFileSystem cut(left);
      cut.CutAfter(recovery_count);
      EXPECT_THROW(Run(cut, {"show", "5"}), CrashFileSystem::Cut);
      for (unsigned seed = 0; seed < 8; ++seed) {
        EXPECT_TRUE(RecoversToOldOrNew(cut.AfterCut(test::KeepAtRandom(seed)), "show"));
      }
    }
  }
}

// With an undo file: wherever the run is cut and whatever the disk kept, once the next command
// finds the new data file, the undo file beside it is whole, and applied, gives back the old
// one byte for byte.
TEST_F(CrashTest, WhereverTheNewFileIsOnTheDiskAWholeUndoFileIsBesideIt) {
  // The batch without its names: an old name comes back with NUL bytes after it where these
  // have blanks, and apply can't put back the empty ship's name of port 7 (no undo file is made
  // of a run that would need it).
  std::ofstream(dir_.File("undoable.jsonl"), std::ios::binary)
      << "{\"port\":9,\"fuel_ore_on_hand\":50}\n"
         "{\"port\":5,\"organics_on_hand\":60,\"last_robber\":9}\n"
         "{\"port\":7,\"equipment_production\":250}\n"
         "{\"port\":6,\"fuel_ore_price_change\":40}\n";
  const std::vector<const char*> apply = {"apply", "--undo", "u.jsonl", "undoable.jsonl"};
  CrashFileSystem whole({{std::string(kDataFile), before_}});
  ASSERT_EQ(Run(whole, apply), 0);
  const Bytes undo = whole.Files().at("u.jsonl");
  const Bytes after = whole.Files().at(std::string(kDataFile));
  ASSERT_FALSE(undo.empty());
  int new_files_seen = 0;
  for (int count = 1; count < whole.Changes(); ++count) {
    for (unsigned seed = 0; seed < 10; ++seed) {
      SCOPED_TRACE("cut after change " + std::to_string(count) + ", seed " + std::to_string(seed));
      CrashFileSystem cut({{std::string(kDataFile), before_}});
      cut.CutAfter(count);
      EXPECT_THROW(Run(cut, apply), CrashFileSystem::Cut);
      CrashFileSystem next(cut.AfterCut(seed == 0   ? test::KeepNone
                                        : seed == 1 ? test::KeepAll
                                                    : test::KeepAtRandom(seed)));
      Run(next, {"show", "5"});
      const Files left = next.Files();
      if (left.at(std::string(kDataFile)) != after) {
        EXPECT_EQ(left.at(std::string(kDataFile)), before_);
        continue;
      }
      ++new_files_seen;
      ASSERT_TRUE(left.contains("u.jsonl"));
      ASSERT_EQ(left.at("u.jsonl"), undo);
      test::WriteFileBytes(dir_.File("u.jsonl"), undo);
      EXPECT_EQ(Run(next, {"apply", "u.jsonl"}), 0);
      EXPECT_EQ(next.Files().at(std::string(kDataFile)), before_);
    }
  }
  EXPECT_GT(new_files_seen, 0);
}

} // namespace
} // namespace dockward::ports
