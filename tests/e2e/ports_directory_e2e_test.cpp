// dockward-ports -C DIR: every subcommand run as if started in DIR, its relative names taken
// from there.

#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/data_file_layout.h"
#include "e2e/ports_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward::test {
namespace {

// Starts dockward-ports in a directory without a data file and sends it with -C to game/, where
// the data file lies. SetUp writes port 5 there, robbed by user 7, and a backup that differs in
// the robber alone, then keeps the game file's bytes in before_. Each test ends by comparing the
// file with that snapshot: reading and failing commands leave it as it was, and applied changes
// are taken back through their undo files.
constexpr int kFoundSomething = 1;
constexpr int kInputMissing = 66;
constexpr int kFileNotFound = 53;

// The game's directory beneath the test's: the program runs in the test's, which holds no
// data file.
class DirectoryPortsE2eTest : public PortsE2eTest {
protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.File("game/backup"));
    DataFileBuilder file;
    file.SetPort(5, OpenPort());
    file.WriteTo(Game("cxdata.dat"));
    PortFields robbed = OpenPort();
    robbed.robber = 9;
    DataFileBuilder backup;
    backup.SetPort(5, robbed);
    backup.WriteTo(Game("backup/cxdata.dat"));
    before_ = GameBytes();
  }

  std::string Game(const std::string& name) const { return dir_.File("game/" + name); }
  Bytes GameBytes() const { return ReadFileBytes(Game("cxdata.dat")); }

  Bytes before_;
};

TEST_F(DirectoryPortsE2eTest, EverySubcommandRunsInTheDirectory) {
  // Fails without -C, so the successes below can't come from a data file in the starting
  // directory.
  ASSERT_EQ(Ports({"show", "5"}).status, kFileNotFound);
  const ProgramRun shown = Ports({"-C", "game", "show", "5", "--json"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  // The same command started in game/ itself, without -C, is the measure for the output.
  EXPECT_EQ(
      shown.out,
      RunRedirected(PortsProgramCommand(), {"show", "5", "--json"}, dir_.File("game"), {}).out);
  const ProgramRun checked = Ports({"-C", "game", "check", "5"});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(checked.out, "0 problems found\n");
  const ProgramRun diff = Ports({"-C", "game", "diff", "backup/cxdata.dat"});
  EXPECT_EQ(diff.status, kFoundSomething) << diff.err;
  // diff prints the value from the file it is given: 9 from the backup, not the game's 7.
  EXPECT_EQ(diff.out, "{\"port\":5,\"last_robber\":9}\n");
  EXPECT_EQ(GameBytes(), before_);
}

// apply's FILE and the undo file are names in the directory.
TEST_F(DirectoryPortsE2eTest, RelativeNamesAreTakenFromTheDirectory) {
  // The temporary stream closes at the end of this statement, so the line is complete before the
  // program reads it.
  std::ofstream(Game("in.jsonl"), std::ios::binary) << "{\"port\":5,\"organics_on_hand\":60}\n";
  const ProgramRun applied = Ports({"-C", "game", "apply", "in.jsonl", "--undo", "u1.jsonl"});
  ASSERT_EQ(applied.status, 0) << applied.err;
  EXPECT_EQ(Int16At(GameBytes(), layout::PortBase(5) + layout::kOnHand[1].offset), 60);
  const ProgramRun set = Ports({"-C", "game", "set", "5", "class=1", "--undo", "u2.jsonl"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.File("u1.jsonl")));
  // Newest first: u2 takes back the class, then u1 returns the stock from 60 to 600. That apply
  // finds both by their bare names also shows that they were written in game/.
  for (const std::string undo : {"u2.jsonl", "u1.jsonl"}) {
    const ProgramRun undone = Ports({"-C", "game", "apply", undo});
    ASSERT_EQ(undone.status, 0) << undone.err;
  }
  EXPECT_EQ(GameBytes(), before_);
}

TEST_F(DirectoryPortsE2eTest, ADirectoryThatCantBeEnteredIsNamed) {
  for (const std::string directory : {"nowhere", "game/cxdata.dat"}) {
    SCOPED_TRACE(directory);
    const ProgramRun run = Ports({"-C", directory, "show", "5"});
    EXPECT_EQ(run.status, kInputMissing);
    EXPECT_TRUE(run.err.starts_with("dockward-ports: -C " + directory + ": can't enter it: "))
        << run.err;
    EXPECT_EQ(run.out, "");
  }
  // The message quotes error 53, while the exit status checked above is 66.
  EXPECT_EQ(Ports({"-C", "nowhere", "show", "5"}).err,
            "dockward-ports: -C nowhere: can't enter it: File not found (error 53)\n");
  EXPECT_EQ(GameBytes(), before_);
}

} // namespace
} // namespace dockward::test
