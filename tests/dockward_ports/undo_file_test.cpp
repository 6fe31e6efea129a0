// The undo file of set and apply on the real file system: made only where nothing has its name,
// never through a link or waiting on a FIFO; removed again by a run that fails, so that the
// same command can be run again; kept by one that succeeds, or whose changes are written.

#include "dockward_ports/ports_run_fixture.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace dockward::ports {
namespace {

namespace fs = std::filesystem;

class UndoFileTest : public PortsRunFixture {
protected:
  std::string Victim() const { return dir_.File("victim.txt"); }
  std::string VictimText() const {
    std::ifstream file(Victim(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  bool UndoFileThere() const { return fs::exists(fs::symlink_status(dir_.File("u.jsonl"))); }
};

// Whatever has the name, the run ends at once with 73 and touches nothing: not the file a link
// points to, nor the place a dangling one names; a FIFO is never opened, so nothing waits.
TEST_F(UndoFileTest, AnythingAtItsNameGives73AndIsLeftAlone) {
  struct Case {
    std::string what;
    std::function<void(const std::string&)> plant;
  };
  const std::vector<Case> cases = {
      {"a file", [](const std::string& at) { std::ofstream(at) << "kept\n"; }},
      {"a symlink", [&](const std::string& at) { fs::create_symlink(Victim(), at); }},
      {"a dangling symlink",
       [&](const std::string& at) { fs::create_symlink(dir_.File("nowhere"), at); }},
      {"a FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"a directory", [](const std::string& at) { fs::create_directory(at); }},
  };
  std::ofstream(Victim()) << "the victim\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant(dir_.File("u.jsonl"));
    EXPECT_EQ(Run({"set", "5", "class=7", "--undo", "u.jsonl"}), 73);
    EXPECT_EQ(err_, "dockward-ports: set: u.jsonl already exists, nothing written\n");
    EXPECT_EQ(Run({"apply", "/dev/null", "--undo", "u.jsonl"}), 73);
    EXPECT_TRUE(UndoFileThere());
    EXPECT_EQ(VictimText(), "the victim\n");
    EXPECT_FALSE(fs::exists(dir_.File("nowhere")));
    EXPECT_EQ(DataFileBytes(), before_);
    fs::remove(dir_.File("u.jsonl"));
  }
}

// Each failure after the undo file was made, the undo file's own write among them: nothing is
// written, the undo file is gone, and the same command then succeeds.
TEST_F(UndoFileTest, ARunThatFailsRemovesTheUndoFileItMade) {
  struct Case {
    std::string what;
    int status;
    std::function<void(test::TestFileSystem&)> fail;
  };
  const std::vector<Case> cases = {
      {"the undo file's write", 73,
       [](test::TestFileSystem& files) {
         files.failing_created_name = "u.jsonl";
         files.created_write_error = ENOSPC;
       }},
      {"a field's write", 61, [](test::TestFileSystem& files) { files.short_write_at = 1; }},
      {"the data file's flush", 25, [](test::TestFileSystem& files) { files.flush_error = EIO; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files_ = {};
    c.fail(files_);
    EXPECT_EQ(Run({"set", "5", "class=7", "--undo", "u.jsonl"}), c.status) << err_;
    EXPECT_FALSE(UndoFileThere());
    EXPECT_EQ(DataFileBytes(), before_);
    files_ = {};
    ASSERT_EQ(Run({"set", "5", "class=7", "--undo", "u.jsonl"}), 0) << err_;
    EXPECT_TRUE(UndoFileThere());
    ASSERT_EQ(Run({"apply", "u.jsonl"}), 0) << err_;
    EXPECT_EQ(DataFileBytes(), before_);
    fs::remove(dir_.File("u.jsonl"));
  }
}

// Standard output failing after the writes: the changes are in the file, and the undo file is
// the way back from them.
TEST_F(UndoFileTest, AnOutputThatFailsAfterTheWritesKeepsIt) {
  out_error_ = ENOSPC;
  EXPECT_EQ(Run({"set", "5", "class=7", "-v", "--undo", "u.jsonl"}), 74);
  EXPECT_EQ(err_, "dockward-ports: set: 1 assignment, 1 port, 1 field written\n"
                  "dockward-ports: standard output: write error; every change was written\n");
  EXPECT_NE(DataFileBytes(), before_);
  out_error_ = 0;
  ASSERT_EQ(Run({"apply", "u.jsonl"}), 0) << err_;
  EXPECT_EQ(DataFileBytes(), before_);
}

// A dry run writes nothing, so its failing output says nothing of changes written.
TEST_F(UndoFileTest, ADryRunsFailingOutputSaysOnlyThat) {
  out_error_ = ENOSPC;
  EXPECT_EQ(Run({"set", "5", "class=7", "--dry-run"}), 74);
  EXPECT_EQ(err_, "dockward-ports: standard output: write error\n");
  EXPECT_EQ(DataFileBytes(), before_);
}

} // namespace
} // namespace dockward::ports
