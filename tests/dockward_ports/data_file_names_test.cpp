// The names by which dockward-ports reaches the data file: a symlink to it finds the journal
// beside the file itself, a file with more names than one is noted, and -C is taken as git
// takes it. On the real file system, whose symlinks and hard links are POSIX's.

#include "dockward_ports/ports_run_fixture.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward::ports {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHardLinksNote =
    "dockward-ports: cxdata.dat has 2 hard links, and a data file with more than one is not "
    "supported: a run cut short is put back only by a run under its own name\n";

// The data file in real/, and game/cxdata.dat a symlink to it.
class DataFileNamesTest : public PortsRunFixture {
protected:
  void SetUp() override {
    PortsRunFixture::SetUp();
    fs::create_directory(dir_.File("real"));
    fs::create_directory(dir_.File("game"));
    fs::rename(dir_.File("cxdata.dat"), Real());
    fs::create_symlink("../real/cxdata.dat", dir_.File("game/cxdata.dat"));
  }
  std::string Real() const { return dir_.File("real/cxdata.dat"); }
  test::Bytes RealBytes() const { return test::ReadFileBytes(Real()); }
  // A run in the directory named, relative to the test's.
  int RunIn(const std::string& directory, std::vector<const char*> arguments) {
    const std::string path = dir_.File(directory);
    arguments.insert(arguments.begin(), {"-C", path.c_str()});
    return Run(arguments);
  }
};

// A run whose writes fail and whose putting back fails too leaves its journal, as a kill does;
// the next command under the other name finds it and puts the old values back.
TEST_F(DataFileNamesTest, AJournalLeftUnderOneNameIsFoundUnderTheOther) {
  for (const auto& [cut, found] : {std::pair{"game", "real"}, std::pair{"real", "game"}}) {
    SCOPED_TRACE(std::string(cut) + " then " + found);
    files_ = {};
    files_.write_error = EIO;
    files_.write_error_from = 2;
    EXPECT_EQ(RunIn(cut, {"set", "5", "fuel_ore_on_hand=900", "name=Beta"}), 25);
    files_.write_error = 0;
    ASSERT_NE(RealBytes(), before_);
    EXPECT_TRUE(fs::exists(dir_.File("real/cxdata.dat-journal")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_.File("game/cxdata.dat-journal"))));
    EXPECT_EQ(RunIn(found, {"check", "5"}), 1);
    EXPECT_NE(err_.find("put back in cxdata.dat the old values"), std::string::npos) << err_;
    EXPECT_EQ(RealBytes(), before_);
    EXPECT_FALSE(fs::exists(dir_.File("real/cxdata.dat-journal")));
  }
  // And a run's success under one name is not undone under the other.
  ASSERT_EQ(RunIn("real", {"set", "5", "fuel_ore_on_hand=900"}), 0) << err_;
  const test::Bytes written = RealBytes();
  EXPECT_EQ(RunIn("game", {"check", "5"}), 0) << out_;
  EXPECT_EQ(RealBytes(), written);
}

// Only the subcommands that write say so, before anything else.
TEST_F(DataFileNamesTest, ADataFileWithTwoHardLinksIsNotedBySetAndApply) {
  fs::create_hard_link(Real(), dir_.File("real/copy.dat"));
  ASSERT_EQ(RunIn("real", {"set", "5", "class=4"}), 0);
  EXPECT_EQ(err_, kHardLinksNote);
  ASSERT_EQ(RunIn("real", {"apply", "/dev/null"}), 0);
  EXPECT_EQ(err_, kHardLinksNote);
  for (const std::vector<const char*>& reading :
       {std::vector<const char*>{"show", "5"}, {"check", "5"}, {"diff", "copy.dat"}}) {
    SCOPED_TRACE(reading.front());
    RunIn("real", reading);
    EXPECT_EQ(err_, "");
  }
  fs::remove(dir_.File("real/copy.dat"));
  ASSERT_EQ(RunIn("real", {"set", "5", "class=4"}), 0);
  EXPECT_EQ(err_, "");
}

// As git -C a -C b: b from within a, and an absolute one from anywhere.
TEST_F(DataFileNamesTest, EachDashCIsTakenFromTheOneBefore) {
  const std::string real = dir_.File("real");
  EXPECT_EQ(Run({"-C", dir_.Path().c_str(), "-C", "game", "show", "5"}), 0) << err_;
  EXPECT_EQ(Run({"-C", dir_.File("game").c_str(), "-C", real.c_str(), "show", "5"}), 0) << err_;
  EXPECT_EQ(Run({"-C", dir_.Path().c_str(), "-C", "real", "-C", "missing", "show", "5"}), 66);
  EXPECT_EQ(err_.rfind("dockward-ports: -C missing: can't enter it: ", 0), 0U) << err_;
  EXPECT_EQ(Run({"-C", dir_.Path().c_str(), "show", "5"}), 53);
}

} // namespace
} // namespace dockward::ports
