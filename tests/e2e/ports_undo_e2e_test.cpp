// apply and set --undo FILE: before the data file is written, the lines that put back what the
// run changes; applied, they give back the file as it was, byte for byte.

#include "datafile_builder/data_file_builder.h"
#include "e2e/ports_fixture.h"
#include "support/traced_program.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace dockward::test {
namespace {

constexpr int kDataRefused = 65;
constexpr int kCannotCreate = 73;
constexpr int kFirstPort = 5;
constexpr int kLastPort = 204;

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Ports 5 to 204 open to every edit, their names as dockward writes them.
class UndoPortsE2eTest : public PortsE2eTest {
protected:
  void SetUp() override {
    PortFields port = OpenPort();
    port.name = StoredText("Alpha Base", std::nullopt, '\0');
    port.last_ship = StoredText("Star Runner", std::nullopt, '\0');
    DataFileBuilder file;
    for (int number = kFirstPort; number <= kLastPort; ++number) {
      file.SetPort(number, port).SetUser(number % 150 + 1, {"User"});
    }
    WriteDataFile(file);
    before_ = DataFileBytes();
  }

  // A line for every port that changes most of its fields: a stock beyond ten times the old
  // production, and a stock and production made small, which apply takes back only as a whole.
  static std::string Batch() {
    std::string batch;
    for (int port = kFirstPort; port <= kLastPort; ++port) {
      nlohmann::ordered_json line;
      line["port"] = port;
      line["name"] = "Port " + std::to_string(port);
      line["class"] = port % 8 + 1;
      line["last_ship"] = "Ship " + std::to_string(port);
      line["last_robber"] = port % 149 + 2;
      line["fuel_ore_production"] = 1000;
      line["fuel_ore_on_hand"] = 9000;
      line["organics_on_hand"] = 0;
      line["equipment_on_hand"] = 60;
      line["equipment_production"] = 6;
      line["equipment_price_change"] = port % 100 + 1;
      batch += line.dump();
      batch += '\n';
    }
    return batch;
  }

  std::string UndoText(const std::string& name) const { return ReadText(dir_.File(name)); }

  Bytes before_;
};

TEST_F(UndoPortsE2eTest, ABatchOverManyPortsIsUndoneByteForByte) {
  const ProgramRun run = Ports({"apply", "--undo", "u.jsonl"}, Batch());
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_NE(DataFileBytes(), before_);
  const std::vector<std::string> lines = Lines(UndoText("u.jsonl"));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLastPort - kFirstPort + 1));
  // The old values of the keys that change: port 5's robber stays.
  EXPECT_EQ(lines[0], R"({"port":5,"name":"Alpha Base","class":4,"last_ship":"Star Runner",)"
                      R"("fuel_ore_on_hand":500,"organics_on_hand":600,"equipment_on_hand":700,)"
                      R"("fuel_ore_production":100,"equipment_production":300,)"
                      R"("equipment_price_change":5})");
  const ProgramRun undone = Ports({"apply", "u.jsonl"});
  ASSERT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(DataFileBytes(), before_);
  // A second time, every value is already as the file has it.
  const ProgramRun again = Ports({"apply", "-v", "u.jsonl"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(DataFileBytes(), before_);
}

TEST_F(UndoPortsE2eTest, SetWritesOneToo) {
  const ProgramRun run =
      Ports({"set", "9", "name=Beta", "fuel_ore_on_hand=0", "last_robber=", "--undo", "u.jsonl"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(UndoText("u.jsonl"),
            "{\"port\":9,\"name\":\"Alpha Base\",\"last_robber\":7,\"fuel_ore_on_hand\":500}\n");
  ASSERT_EQ(Ports({"apply", "u.jsonl"}).status, 0);
  EXPECT_EQ(DataFileBytes(), before_);
}

TEST_F(UndoPortsE2eTest, AnUndoFileThatExistsIsRefusedAndNothingIsWritten) {
  std::ofstream(dir_.File("u.jsonl"), std::ios::binary) << "kept\n";
  const ProgramRun applied = Ports({"apply", "--undo", "u.jsonl"}, Batch());
  EXPECT_EQ(applied.status, kCannotCreate);
  EXPECT_EQ(applied.err, "dockward-ports: apply: u.jsonl already exists, nothing written\n");
  const ProgramRun set = Ports({"set", "5", "class=1", "--undo", "u.jsonl", "-v"});
  EXPECT_EQ(set.status, kCannotCreate);
  EXPECT_EQ(set.err, "dockward-ports: set: u.jsonl already exists, nothing written\n");
  EXPECT_EQ(set.out, "");
  EXPECT_EQ(UndoText("u.jsonl"), "kept\n");
  EXPECT_EQ(DataFileBytes(), before_);
}

// Written all the same, so that both sides can be looked at first: the lines the run would
// write.
TEST_F(UndoPortsE2eTest, ADryRunWritesItAllTheSame) {
  const ProgramRun dry = Ports({"apply", "--dry-run", "--undo", "dry.jsonl"}, Batch());
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(DataFileBytes(), before_);
  ASSERT_EQ(Ports({"apply", "--undo", "real.jsonl"}, Batch()).status, 0);
  EXPECT_FALSE(UndoText("dry.jsonl").empty());
  EXPECT_EQ(UndoText("dry.jsonl"), UndoText("real.jsonl"));
}

TEST_F(UndoPortsE2eTest, ARunThatChangesNothingWritesAnEmptyOne) {
  const ProgramRun run = Ports({"apply", "--undo", "u.jsonl"}, "{\"port\":5,\"class\":4}\n");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(std::filesystem::exists(dir_.File("u.jsonl")));
  EXPECT_EQ(UndoText("u.jsonl"), "");
  EXPECT_EQ(DataFileBytes(), before_);
}

// A refused input writes nothing at all: the name stays free for the run that follows.
TEST_F(UndoPortsE2eTest, ARefusedInputWritesNoUndoFile) {
  const ProgramRun run = Ports({"apply", "--undo", "u.jsonl"}, "{\"port\":5,\"class\":9}\n");
  EXPECT_EQ(run.status, kDataRefused);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("u.jsonl")));
  EXPECT_EQ(DataFileBytes(), before_);
}

// An undo file always puts its run back: of a run whose old values apply would refuse, an
// empty name or a damaged number, none is made and nothing is written.
TEST_F(UndoPortsE2eTest, ARunWhoseOldValuesApplyWouldRefuseMakesNone) {
  PortFields unnamed = OpenPort();
  unnamed.last_ship = "";
  DataFileBuilder file;
  file.SetPort(5, unnamed);
  WriteDataFile(file);
  const Bytes before = DataFileBytes();
  const ProgramRun named = Ports({"set", "5", "last_ship=Gull", "--undo", "u.jsonl"});
  EXPECT_EQ(named.status, kCannotCreate);
  EXPECT_EQ(named.err, "dockward-ports: set: u.jsonl: port 5: last_ship \"\" is not 1 to 20 "
                       "characters long, which apply can't put back; nothing written\n");
  const ProgramRun mended =
      Ports({"apply", "--undo", "u.jsonl"}, "{\"port\":300,\"last_robber\":0}\n");
  EXPECT_EQ(mended.status, kCannotCreate);
  EXPECT_TRUE(mended.err.starts_with("dockward-ports: apply: u.jsonl: port 300: last_robber "))
      << mended.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.File("u.jsonl")));
  EXPECT_EQ(DataFileBytes(), before);
  EXPECT_EQ(Ports({"set", "5", "last_ship=Gull"}).status, 0);
}

// A kill at any write or flush of a run, the undo file's and the data file's alike: where the
// data file changed, the undo file is whole and puts it back byte for byte. Under strace,
// which kills the program as it makes the nth call of a kind; not for a program started
// through an emulator, which makes calls of its own.
class UndoAfterAKillTest : public UndoPortsE2eTest {};

TEST_F(UndoAfterAKillTest, TheUndoFileIsWholeWheneverTheDataFileChanged) {
  if (std::getenv("DOCKWARD_PORTS_E2E_COMMAND") != nullptr || !CanTrace()) {
    GTEST_SKIP() << "needs strace and the native program";
  }
  std::string batch;
  for (const std::string& line : Lines(Batch())) {
    if (nlohmann::json::parse(line).at("port") <= 7) {
      batch += line + "\n";
    }
  }
  std::ofstream(dir_.File("batch.jsonl"), std::ios::binary) << batch;
  const char* asan_options = std::getenv("ASAN_OPTIONS");
  const std::string no_leak_check =
      "ASAN_OPTIONS=" + std::string(asan_options != nullptr ? asan_options : "") +
      ":detect_leaks=0";
  int changed_runs = 0;
  for (const std::string call : {"pwrite64", "fdatasync", "fsync"}) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(call + " " + std::to_string(nth));
      WriteFileBytes(DataFilePath(), before_);
      std::filesystem::remove(dir_.File("u.jsonl"));
      std::vector<std::string> command = {
          "env",    no_leak_check,
          "strace", "-qq",
          "-o",     "/dev/null",
          "-e",     "inject=" + call + ":signal=KILL:when=" + std::to_string(nth)};
      const std::vector<std::string> program = PortsProgramCommand();
      command.insert(command.end(), program.begin(), program.end());
      const ProgramRun run =
          RunRedirected(command, {"apply", "--undo", "u.jsonl", "batch.jsonl"}, dir_.Path(), {});
      if (run.status == 0) {
        break;
      }
      ASSERT_EQ(run.status, 128 + SIGKILL) << run.err;
      if (DataFileBytes() == before_) {
        continue;
      }
      ++changed_runs;
      EXPECT_EQ(Lines(UndoText("u.jsonl")).size(), 3U);
      const ProgramRun undone = Ports({"apply", "u.jsonl"});
      EXPECT_EQ(undone.status, 0) << undone.err;
      EXPECT_EQ(DataFileBytes(), before_);
    }
  }
  EXPECT_GT(changed_runs, 0);
}

} // namespace
} // namespace dockward::test
