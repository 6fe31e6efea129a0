// The whole run of dockward-ports on a file system that logs each call and fails where a test
// asks: what it reads and writes, in which order, how often it flushes, and the numbers of the
// data file's failures as its exit status. The failures put in are errno values, so the test
// is built where the file system speaks errno: the POSIX builds, which include unistd.h.

#include "datafile_builder/data_file_layout.h"
#include "dockward_ports/command_line/subcommand_registry.h"
#include "dockward_ports/ports_run_fixture.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace dockward::ports {
namespace {

namespace layout = test::layout;

class PortsRunTest : public PortsRunFixture {
protected:
  int Apply(const std::string& lines) {
    std::ofstream(dir_.File("in.jsonl"), std::ios::binary) << lines;
    return Run({"apply", "in.jsonl"});
  }
  static std::size_t Position(int port, layout::Stretch field) {
    return layout::PortBase(port) + field.offset;
  }
};

// Lines out of order: the writes come in file order, only the fields that differ, with one
// flush after the last.
TEST_F(PortsRunTest, WritesTheFieldsThatDifferInFileOrderAndFlushesOnce) {
  ASSERT_EQ(Apply("{\"port\":7,\"organics_on_hand\":50}\n"
                  "{\"port\":5,\"last_robber\":9,\"fuel_ore_on_hand\":50}\n"
                  "{\"port\":6,\"class\":4,\"name\":\"Alpha Base\"}\n"
                  "{\"port\":5,\"fuel_ore_price_change\":10}\n"),
            0)
      << err_;
  const std::vector<test::Transfer> expected = {
      {Position(5, layout::kOnHand[0]), 2},
      {Position(5, layout::kRobber), 2},
      {Position(7, layout::kOnHand[1]), 2},
  };
  EXPECT_EQ(files_.writes, expected);
  EXPECT_EQ(files_.flushes, 1);
  EXPECT_EQ(files_.closes, 1);
}

// One read of each port's record, whatever the number of its lines, and none of any other; and
// once more under the lock, in port order, since another program may have changed it meanwhile.
TEST_F(PortsRunTest, ReadsEachRecordOnceAndAgainUnderTheLock) {
  ASSERT_EQ(Apply("{\"port\":6,\"fuel_ore_on_hand\":40}\n{\"port\":6,\"fuel_ore_on_hand\":30}\n"
                  "{\"port\":5,\"fuel_ore_on_hand\":20}\n"),
            0)
      << err_;
  // Then, with the journal on the medium, once more.
  const std::vector<test::Transfer> expected = {
      {layout::PortBase(6), 126}, {layout::PortBase(5), 126}, {layout::PortBase(5), 126},
      {layout::PortBase(6), 126}, {layout::PortBase(5), 126}, {layout::PortBase(6), 126}};
  EXPECT_EQ(files_.reads, expected);
}

TEST_F(PortsRunTest, NothingToChangeWritesAndFlushesNothing) {
  ASSERT_EQ(Apply("{\"port\":5,\"fuel_ore_on_hand\":500}\n"), 0) << err_;
  ASSERT_EQ(Run({"set", "5", "class=4", "--dry-run", "fuel_ore_on_hand=7"}), 0) << err_;
  EXPECT_EQ(out_, "5\tfuel_ore_on_hand\t500\t7\n");
  EXPECT_TRUE(files_.writes.empty());
  EXPECT_EQ(files_.flushes, 0);
}

// The data file opened as dockward opens it: read only when nothing more is granted, so that
// it can be shown, and a write then fails with dockward's number for a refused access.
TEST_F(PortsRunTest, AReadOnlyDataFileIsShownAndAWriteFailsWith75) {
  files_.open_errors = {EACCES, EACCES, 0};
  EXPECT_EQ(Run({"show", "5"}), 0) << err_;
  EXPECT_EQ(Run({"set", "5", "class=7"}), 75);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat: Path/File access error (error 75)\n");
  EXPECT_EQ(DataFileBytes(), before_);
}

TEST_F(PortsRunTest, AFailureOfTheMediumGivesItsNumber) {
  files_.short_write_at = 1;
  EXPECT_EQ(Run({"set", "5", "class=7"}), 61);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat: Disk full (error 61); nothing written\n");
  EXPECT_EQ(DataFileBytes(), before_);
  files_.short_write_at = 0;
  // A fault found in bringing the writes to the medium is a write fault.
  files_.flush_error = EIO;
  EXPECT_EQ(Run({"set", "5", "class=7"}), 25);
  files_.flush_error = 0;
  files_.read_error = EIO;
  EXPECT_EQ(Run({"show", "5"}), 57);
  EXPECT_EQ(out_, "");
}

// The rules of the write sequence, in their order: the journal created, written whole and
// flushed, its directory flushed; the undo file written whole and flushed; the written fields
// read again; the fields written, the data file flushed; the journal removed (the commit
// point), and the directory flushed once more.
TEST_F(PortsRunTest, WritesInTheOrderOfTheRules) {
  std::ofstream(dir_.File("in.jsonl"), std::ios::binary)
      << "{\"port\":7,\"organics_on_hand\":50}\n{\"port\":5,\"last_robber\":9}\n";
  ASSERT_EQ(Run({"apply", "--undo", "u.jsonl", "in.jsonl"}), 0) << err_;
  const std::string journal = "cxdata.dat-journal";
  const std::string steps = files_.order.substr(files_.order.find("create:"));
  EXPECT_EQ(steps, "create:" + journal + " write:" + journal + " flush:" + journal +
                       " directory create:u.jsonl write:u.jsonl flush:u.jsonl read read write "
                       "write flush remove:" +
                       journal + " directory");
  std::ifstream undo_file(dir_.File("u.jsonl"), std::ios::binary);
  const std::string lines((std::istreambuf_iterator<char>(undo_file)),
                          std::istreambuf_iterator<char>());
  EXPECT_EQ(lines, "{\"port\":5,\"last_robber\":0}\n{\"port\":7,\"organics_on_hand\":600}\n");
}

// An undo file that can't be made leaves the data file as it was, and takes the journal away.
TEST_F(PortsRunTest, AnUndoFileThatFailsWritesNothing) {
  files_.create_error = ENOSPC;
  files_.create_error_at = "u.jsonl";
  EXPECT_EQ(Run({"set", "5", "class=7", "--undo", "u.jsonl"}), 73);
  EXPECT_EQ(err_, "dockward-ports: set: u.jsonl: Disk full (error 61), nothing written\n");
  EXPECT_TRUE(files_.writes.empty());
  EXPECT_EQ(files_.created, (std::vector<std::string>{"cxdata.dat-journal", "u.jsonl"}));
  EXPECT_EQ(files_.removed, std::vector<std::string>{"cxdata.dat-journal"});
  EXPECT_FALSE(std::filesystem::exists(dir_.File("cxdata.dat-journal")));
  EXPECT_EQ(DataFileBytes(), before_);
}

// A message names the data file as it stands in the directory.
TEST_F(PortsRunTest, AMessageNamesTheFileThatFailed) {
  std::filesystem::rename(dir_.File("cxdata.dat"), dir_.File("CXDATA.DAT"));
  files_.short_write_at = 1;
  EXPECT_EQ(Run({"set", "5", "class=7"}), 61);
  EXPECT_EQ(err_, "dockward-ports: CXDATA.DAT: Disk full (error 61); nothing written\n");
  std::filesystem::remove(dir_.File("CXDATA.DAT"));
  EXPECT_EQ(Run({"show", "5"}), 53);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat: File not found (error 53)\n");
}

// A wrong command line is told before the data file is looked for: where there is none, a
// port that is no port is still 64 and an input that isn't there 66, and nothing opens it.
TEST_F(PortsRunTest, OperandsAreCheckedBeforeTheDataFileIsOpened) {
  std::filesystem::remove(dir_.File("cxdata.dat"));
  const std::vector<std::pair<std::vector<const char*>, int>> runs = {
      {{"show", "0"}, 64},
      {{"check", "1-500"}, 64},
      {{"set", "abc", "class=4"}, 64},
      {{"set", "5", "colour=4"}, 64},
      {{"diff", "other.dat", "x"}, 64},
      {{"apply", "missing.jsonl"}, 66},
  };
  for (const auto& [arguments, status] : runs) {
    SCOPED_TRACE(arguments[0]);
    files_ = {};
    EXPECT_EQ(Run(arguments), status) << err_;
    EXPECT_TRUE(files_.opens.empty());
  }
}

// The runner puts back what a run cut short left half written for every subcommand that uses
// the data file, before it sees a byte: a run whose writes and whose putting back both fail
// leaves its journal as a kill would, and each subcommand of the registry then finds it.
TEST_F(PortsRunTest, EverySubcommandThatUsesTheDataFilePutsBackAJournalFirst) {
  const std::map<std::string_view, std::vector<const char*>> runs = {
      {"show", {"show", "5"}},
      {"check", {"check", "5"}},
      {"set", {"set", "6", "class=4"}},
      {"apply", {"apply", "/dev/null"}},
      {"diff", {"diff", "cxdata.dat", "5"}},
  };
  for (const SubcommandDefinition* definition : AllSubcommands()) {
    SCOPED_TRACE(definition->name);
    const auto run = runs.find(definition->name);
    ASSERT_NE(run, runs.end()) << "a run of each subcommand belongs in the table";
    if (definition->data_file.use == DataFileUse::kNone) {
      continue;
    }
    files_ = {};
    files_.write_error = EIO;
    files_.write_error_from = 2;
    ASSERT_EQ(Run({"set", "5", "fuel_ore_on_hand=900", "name=Beta"}), 25);
    files_.write_error = 0;
    ASSERT_NE(DataFileBytes(), before_);
    Run(run->second);
    EXPECT_TRUE(err_.starts_with("dockward-ports: put back in cxdata.dat the old values")) << err_;
    EXPECT_EQ(DataFileBytes(), before_);
  }
}

} // namespace
} // namespace dockward::ports
