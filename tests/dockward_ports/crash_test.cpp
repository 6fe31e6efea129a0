// Crash tests in the manner of SQLite's. A real run of apply keeps every call it makes to the
// file system; played back, after each call, every disk that a power cut there could leave
// (each write not yet flushed lost, kept or torn, each name not yet flushed made or not) goes
// to the next command, whose recovery is cut the same way after each of its own calls and then
// recovered once more. Every time, the data file is byte for byte the one before the run or the
// one the whole run leaves, nothing else but the undo file is left beside it, and wherever the
// data file is the new one the undo file is whole. A small batch goes through every combination
// of fates after every call, a large one through a seeded sample wherever there are more than a
// few. The failures the file system gives are errno
// values, so the test is built where the file system speaks errno: the POSIX builds.

#include "datafile_builder/data_file_builder.h"
#include "dockward_ports/command_line/run.h"
#include "dockward_ports/ports_run_fixture.h"
#include "support/captured_script_streams.h"
#include "support/case_names.h"
#include "support/crash_file_system.h"
#include "support/disk_model.h"
#include "support/temp_dir.h"
#include "support/working_directory.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace dockward::ports {
namespace {

using test::Bytes;
using test::CrashFileSystem;
using test::DiskChange;
using test::DiskModel;
using test::Fate;
using test::Files;

const std::string kDataFile = "cxdata.dat";
const std::string kUndoFile = "u.jsonl";

// ---------------------------------------------------------------------------------------------
// The model of the disk: what a cut may leave of each change not yet flushed.

struct ModelCase {
  const char* name;
  Files before;
  std::vector<DiskChange> changes;
  // Every disk the cut may leave, each once.
  std::vector<Files> disks;
};

void PrintTo(const ModelCase& model_case, std::ostream* os) {
  *os << model_case.name;
}

DiskChange WriteOf(int inode, std::size_t offset, Bytes bytes) {
  return DiskChange::Write("f", inode, offset, std::move(bytes));
}
DiskChange FlushOf(int inode) {
  return DiskChange::Flush("f", inode);
}

std::vector<ModelCase> ModelCases() {
  return {
      {"a file created is there after the cut only once its directory is flushed",
       {},
       {DiskChange::Create("j"), WriteOf(0, 0, {7}), FlushOf(0)},
       {{}, {{"j", {7}}}}},
      {"a write to a file whose creation the cut lost is lost with it",
       {},
       {DiskChange::Create("j"), WriteOf(0, 0, {7, 8})},
       {{}, {{"j", {}}}, {{"j", {7, 8}}}, {{"j", {0, 0}}}, {{"j", {7}}}, {{"j", {0, 8}}}}},
      {"a removal is undone by the cut until the directory is flushed",
       {{"j", {1, 2}}},
       {DiskChange::Remove("j")},
       {{{"j", {1, 2}}}, {}}},
      {"a removal flushed stays",
       {{"j", {1, 2}}},
       {DiskChange::Remove("j"), DiskChange::FlushDirectory()},
       {{}}},
      {"a write not flushed is lost, kept or torn at its first byte, its middle and its last",
       {{"d", {1, 2, 3, 4}}},
       {WriteOf(0, 0, {5, 6, 7, 8})},
       {{{"d", {1, 2, 3, 4}}},
        {{"d", {5, 6, 7, 8}}},
        {{"d", {5, 2, 3, 4}}},
        {{"d", {1, 6, 7, 8}}},
        {{"d", {5, 6, 3, 4}}},
        {{"d", {1, 2, 7, 8}}},
        {{"d", {5, 6, 7, 4}}},
        {{"d", {1, 2, 3, 8}}}}},
      {"a file flushed keeps its writes, and its name once created and flushed",
       {{"d", {1}}},
       {DiskChange::Create("j"), DiskChange::FlushDirectory(), WriteOf(1, 0, {9}), FlushOf(1),
        WriteOf(0, 0, {2}), FlushOf(0)},
       {{{"d", {2}}, {"j", {9}}}}},
      {"each name not flushed is kept or lost apart from the others",
       {{"d", {1}}},
       {DiskChange::Create("j"), FlushOf(1), DiskChange::Remove("d")},
       {{{"d", {1}}}, {{"d", {1}}, {"j", {}}}, {}, {{"j", {}}}}},
  };
}

class DiskModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(DiskModelTest, ACutLeavesEachDiskItMay) {
  DiskModel disk(GetParam().before);
  for (const DiskChange& change : GetParam().changes) {
    disk.Apply(change);
  }
  std::vector<Files> disks;
  std::vector<std::size_t> keys;
  test::ForEachDiskAfterCut(disk, [&](const DiskModel& model, std::span<const Fate> fates) {
    disks.push_back(model.AfterCut(fates));
    keys.push_back(model.KeyAfterCut(fates));
  });
  for (std::size_t i = 0; i < disks.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_EQ(keys[i] == keys[j], disks[i] == disks[j]) << "disks " << i << " and " << j;
    }
  }
  std::ranges::sort(disks);
  std::vector<Files> expected = GetParam().disks;
  std::ranges::sort(expected);
  EXPECT_EQ(disks, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DiskModelTest, ::testing::ValuesIn(ModelCases()),
                         test::NameFromPrintout());

// ---------------------------------------------------------------------------------------------
// Power cuts of real runs.

// How the disks are chosen. After a call whose cut can leave at most so many disks, all of them;
// after any other, a seeded sample of so many (beside the disks with nothing and with everything
// not flushed kept). A recovery is cut after each of its calls that change something, or after
// so many of them, drawn at random.
struct Coverage {
  unsigned seed = 0;
  std::size_t all_disks_up_to = 0;
  int disks_after_run_call = 0;
  int recovery_cuts = 0;
  int disks_after_recovery_call = 0;
};

// One below the largest size, so that one more than it can still be counted.
constexpr std::size_t kEveryDisk = std::numeric_limits<std::size_t>::max() - 1;
constexpr int kEveryCall = 0;

struct PowerCutCase {
  const char* name;
  // The batch of apply, written as in.jsonl.
  std::string (*batch)();
  bool undo = false;
  Coverage coverage;
};

void PrintTo(const PowerCutCase& power_cut, std::ostream* os) {
  *os << power_cut.name;
}

// Three ports, one field each, and a name among them whose 20 bytes a cut can tear.
std::string SmallBatch() {
  return "{\"port\":9,\"fuel_ore_on_hand\":50}\n"
         "{\"port\":5,\"name\":\"The Twentieth Harbor\"}\n"
         "{\"port\":7,\"equipment_production\":250}\n";
}

// Without a name: an old name comes back from an undo file with NUL bytes after it where the
// record has blanks.
std::string SmallUndoableBatch() {
  return "{\"port\":9,\"fuel_ore_on_hand\":50}\n"
         "{\"port\":5,\"organics_on_hand\":60}\n"
         "{\"port\":7,\"equipment_production\":250}\n";
}

constexpr int kFirstLargePort = 11;
constexpr int kLargePorts = 30;

// Thirty ports from the last to the first, each in two lines, each with three fields, and with
// names where named is true.
std::string LargeBatchOf(bool named) {
  std::string lines;
  for (int port = kFirstLargePort + kLargePorts - 1; port >= kFirstLargePort; --port) {
    const std::string head = "{\"port\":" + std::to_string(port);
    lines += head + ",\"fuel_ore_on_hand\":" + std::to_string(port + 40) +
             ",\"last_robber\":" + std::to_string(port % 50 + 2) + "}\n";
    lines += head + ",\"organics_on_hand\":" + std::to_string(port + 60) +
             (named && port % 3 == 0 ? ",\"name\":\"Port " + std::to_string(port) + "\"" : "") +
             "}\n";
  }
  return lines;
}
std::string LargeBatch() {
  return LargeBatchOf(true);
}
std::string LargeUndoableBatch() {
  return LargeBatchOf(false);
}

const PowerCutCase kPowerCutCases[] = {
    {"small batch", SmallBatch, false, {0, kEveryDisk, 0, kEveryCall, 0}},
    {"small batch with undo", SmallUndoableBatch, true, {0, kEveryDisk, 0, kEveryCall, 0}},
    {"large batch", LargeBatch, false, {25, 16, 4, 6, 1}},
    {"large batch with undo", LargeUndoableBatch, true, {26, 16, 4, 6, 1}},
};

// The commands whose recovery finishes a cut run, in turn.
const std::vector<std::vector<const char*>> kNextCommands = {{"show", "5"}, {"check", "9"}};

// So many disks' failures are told in full; the rest are counted.
constexpr int kFailuresTold = 3;

struct Recovery {
  explicit Recovery(const Files& disk) : files(disk) {}
  CrashFileSystem files;
  int status = 0;
  std::string command;
  std::string err;
};

class PowerCutTest : public ::testing::TestWithParam<PowerCutCase> {
protected:
  void SetUp() override {
    test::DataFileBuilder file;
    for (const int number : {5, 7, 9}) {
      file.SetPort(number, TradingPort());
    }
    for (int number = kFirstLargePort; number < kFirstLargePort + kLargePorts; ++number) {
      file.SetPort(number, TradingPort());
    }
    before_ = file.Build();
    std::ofstream(dir_.File("in.jsonl"), std::ios::binary) << GetParam().batch();
    const std::vector<const char*> apply =
        GetParam().undo ? std::vector<const char*>{"apply", "--undo", kUndoFile.c_str(), "in.jsonl"}
                        : std::vector<const char*>{"apply", "in.jsonl"};
    run_.emplace(Before());
    ASSERT_EQ(Run(*run_, apply), 0);
    const Files after = run_->Seen();
    after_ = after.at(kDataFile);
    ASSERT_NE(after_, before_);
    for (const CrashFileSystem::Call& call : run_->Calls()) {
      if (call.change && call.change->kind == DiskChange::Kind::kWrite &&
          call.change->name == kDataFile) {
        written_.push_back({call.change->offset, call.change->bytes.size()});
      }
    }
    if (GetParam().undo) {
      undo_ = after.at(kUndoFile);
      ASSERT_NO_FATAL_FAILURE(ExpectUndoGivesBackTheOldFile());
    }
  }

  static int Run(CrashFileSystem& files, const std::vector<const char*>& arguments,
                 std::string* err = nullptr) {
    test::CapturedScriptStreams streams;
    const int status = RunPorts(files, streams, arguments);
    if (err != nullptr) {
      *err = streams.err;
    }
    return status;
  }

  Files Before() const { return {{kDataFile, before_}}; }

  // A disk told apart from the others: the data file by its size and the bytes the run writes,
  // since nothing else of it changes (a recovery that wrote elsewhere leaves a data file neither
  // old nor new, and fails), and the other files whole.
  std::size_t KeyOf(const Files& disk) const {
    std::string key;
    for (const auto& [name, bytes] : disk) {
      key += name + '\0' + std::to_string(bytes.size()) + '\0';
      if (name != kDataFile) {
        key.append(bytes.begin(), bytes.end());
        continue;
      }
      for (const auto& [offset, width] : written_) {
        const std::size_t end = std::min(bytes.size(), offset + width);
        if (offset < end) {
          key.append(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                     bytes.begin() + static_cast<std::ptrdiff_t>(end));
        }
      }
    }
    return std::hash<std::string>()(key);
  }

  // Applied, the undo file gives back the old data file byte for byte.
  void ExpectUndoGivesBackTheOldFile() {
    test::WriteFileBytes(dir_.File(kUndoFile), undo_);
    CrashFileSystem undone({{kDataFile, after_}});
    ASSERT_EQ(Run(undone, {"apply", kUndoFile.c_str()}), 0);
    EXPECT_EQ(undone.Seen().at(kDataFile), before_);
  }

  // Whether the cut leaves a disk that no cut before it left, told by the model without
  // building the disk.
  static bool IsNewCut(std::unordered_set<std::size_t>& cuts, const DiskModel& model,
                       std::span<const Fate> fates) {
    return cuts.insert(model.KeyAfterCut(fates)).second;
  }

  void ForEachDisk(const DiskModel& disk, int sampled, const test::DiskVisitor& visit) {
    const std::size_t all_up_to = GetParam().coverage.all_disks_up_to;
    if (test::CountCombinationsAfterCut(disk, all_up_to) <= all_up_to) {
      test::ForEachDiskAfterCut(disk, visit);
    } else {
      test::ForSampledDisksAfterCut(disk, random_, sampled, visit);
    }
  }

  // The counts of a recovery's calls after which it is cut: after each one that changes
  // something, or a sample of them.
  std::set<std::size_t> RecoveryCuts(const std::vector<CrashFileSystem::Call>& calls) {
    std::vector<std::size_t> changing;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].change) {
        changing.push_back(i + 1);
      }
    }
    if (GetParam().coverage.recovery_cuts == kEveryCall) {
      return {changing.begin(), changing.end()};
    }
    std::set<std::size_t> cuts;
    std::ranges::sample(changing, std::inserter(cuts, cuts.end()),
                        GetParam().coverage.recovery_cuts, random_);
    return cuts;
  }

  Recovery Recover(const Files& disk) {
    Recovery recovery(disk);
    const std::vector<const char*>& command = kNextCommands[recoveries_++ % kNextCommands.size()];
    recovery.status = Run(recovery.files, command, &recovery.err);
    for (const char* argument : command) {
      recovery.command += std::string(recovery.command.empty() ? "" : " ") + argument;
    }
    return recovery;
  }

  // What is wrong with the directory a recovery left, empty when nothing is.
  std::string ProblemAfter(const Recovery& recovery) const {
    const DiskModel& left = recovery.files.Disk();
    for (const std::string& name : left.Names()) {
      if (name != kDataFile && !(GetParam().undo && name == kUndoFile)) {
        return name + " is left beside the data file";
      }
    }
    if (!left.Find(kDataFile)) {
      return "the data file is gone";
    }
    const Bytes& data = left.Content(*left.Find(kDataFile));
    if (data != before_ && data != after_) {
      return "the data file is neither the old nor the new one";
    }
    const std::optional<int> undo = left.Find(kUndoFile);
    if (data == after_ && GetParam().undo && (!undo || left.Content(*undo) != undo_)) {
      return "the data file is the new one, but the undo file is not whole";
    }
    if (recovery.status != 0 && recovery.status != 1) {
      return "status " + std::to_string(recovery.status);
    }
    return {};
  }

  static bool HoldsNewFile(const Recovery& recovery, const Bytes& after) {
    const DiskModel& left = recovery.files.Disk();
    const std::optional<int> data = left.Find(kDataFile);
    return data && left.Content(*data) == after;
  }

  void Fail(const std::string& how, const Recovery& recovery, const std::string& problem) {
    if (++failures_ <= kFailuresTold) {
      ADD_FAILURE() << how << "Then " << recovery.command << ": " << problem << "\nIts messages:\n"
                    << recovery.err;
    }
  }

  // The recovery of a disk, and the recovery of every disk a cut of that recovery leaves.
  void CheckRecoveryAndItsCuts(const Files& disk, const std::function<std::string()>& how) {
    if (!cut_.insert(KeyOf(disk)).second) {
      return;
    }
    const Recovery recovery = Recover(disk);
    recovered_.insert(KeyOf(disk));
    if (const std::string problem = ProblemAfter(recovery); !problem.empty()) {
      Fail(how(), recovery, problem);
    }
    if (HoldsNewFile(recovery, after_)) {
      ++new_files_;
    }
    const std::vector<CrashFileSystem::Call>& calls = recovery.files.Calls();
    const std::set<std::size_t> cut_after = RecoveryCuts(calls);
    std::unordered_set<std::size_t> cuts;
    test::ReplayCalls(disk, calls, [&](const DiskModel& state, std::size_t made) {
      if (!cut_after.contains(made)) {
        return;
      }
      ForEachDisk(state, GetParam().coverage.disks_after_recovery_call,
                  [&](const DiskModel& model, std::span<const Fate> fates) {
                    if (!IsNewCut(cuts, model, fates)) {
                      return;
                    }
                    const Files left = model.AfterCut(fates);
                    if (!recovered_.insert(KeyOf(left)).second) {
                      return;
                    }
                    const Recovery again = Recover(left);
                    if (const std::string problem = ProblemAfter(again); !problem.empty()) {
                      Fail(how() + recovery.command + " cut after its call " +
                               std::to_string(made) + ":\n" + test::DescribeCalls(calls, made) +
                               "The cut left:\n" +
                               test::DescribeCut(state.UnflushedChanges(), fates),
                           again, problem);
                    }
                  });
    });
  }

  test::TempDir dir_;
  test::WorkingDirectory cwd_{dir_.Path()};
  Bytes before_;
  Bytes after_;
  Bytes undo_;
  // Where the run writes the data file: offset and width.
  std::vector<std::pair<std::size_t, std::size_t>> written_;
  // The whole run, with every call it made.
  std::optional<CrashFileSystem> run_;
  std::mt19937 random_{GetParam().coverage.seed};
  // The disks whose recovery was cut, and those recovered.
  std::unordered_set<std::size_t> cut_;
  std::unordered_set<std::size_t> recovered_;
  std::size_t recoveries_ = 0;
  int failures_ = 0;
  int half_written_ = 0;
  int new_files_ = 0;
};

TEST_P(PowerCutTest, EveryDiskACutLeavesIsRecoveredToTheOldOrTheNewFile) {
  const std::vector<CrashFileSystem::Call>& calls = run_->Calls();
  std::unordered_set<std::size_t> cuts;
  test::ReplayCalls(Before(), calls, [&](const DiskModel& state, std::size_t made) {
    ForEachDisk(state, GetParam().coverage.disks_after_run_call,
                [&](const DiskModel& model, std::span<const Fate> fates) {
                  if (!IsNewCut(cuts, model, fates)) {
                    return;
                  }
                  const Files left = model.AfterCut(fates);
                  const auto data = left.find(kDataFile);
                  if (data != left.end() && data->second != before_ && data->second != after_) {
                    ++half_written_;
                  }
                  CheckRecoveryAndItsCuts(left, [&] {
                    return "The run cut after its call " + std::to_string(made) + ":\n" +
                           test::DescribeCalls(calls, made) + "The cut left:\n" +
                           test::DescribeCut(state.UnflushedChanges(), fates);
                  });
                });
  });
  EXPECT_EQ(failures_, 0) << "disks that were not recovered to the old or the new file";
  // Only the journal brings back the old file where a cut left it half written.
  EXPECT_GT(half_written_, 0);
  EXPECT_GT(new_files_, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, PowerCutTest, ::testing::ValuesIn(kPowerCutCases),
                         test::NameFromPrintout());

} // namespace
} // namespace dockward::ports
