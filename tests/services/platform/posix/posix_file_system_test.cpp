// The POSIX file system's creations and its look at a name: a file made beside the data file is
// never made through a symlink or over anything, and what is found at a name is opened only
// when it is a regular file, without following a link or waiting on a FIFO.

#include "datafile_builder/file_bytes.h"
#include "services/platform/native_platform.h"
#include "support/temp_dir.h"
#include "support/working_directory.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace dockward {
namespace {

// cwd_ is built from the path of dir_, so dir_ has to be declared first; it is also destroyed
// after cwd_. Bare names in the tests, such as "link", mean entries of dir_.
class PosixFileSystemTest : public ::testing::Test {
protected:
  test::TempDir dir_;
  test::WorkingDirectory cwd_{dir_.Path()};
  std::unique_ptr<FileSystem> files_ = MakeNativeFileSystem();
};

TEST_F(PosixFileSystemTest, CreatesOnlyWhereNothingStandsAndNeverThroughALink) {
  const test::Bytes kept = {'k', 'e', 'e', 'p'};
  test::WriteFileBytes(dir_.File("victim"), kept);
  std::filesystem::create_symlink(dir_.File("victim"), "link");
  // The target "gone" is never made. A creation that followed this link would make it, which the
  // last check would notice.
  std::filesystem::create_symlink(dir_.File("gone"), "dangling");
  test::WriteFileBytes(dir_.File("file"), kept);
  // Both ways to create a file have to pass the same checks.
  const std::vector<std::function<SysResult(const std::string&)>> creations = {
      [this](const std::string& name) { return files_->CreateExclusive(name); },
      [this](const std::string& name) { return files_->CreateExclusiveAndFlushDirectory(name); },
  };
  for (const auto& create : creations) {
    for (const std::string name : {"link", "dangling", "file"}) {
      SCOPED_TRACE(name);
      const SysResult created = create(name);
      EXPECT_EQ(created.error, EEXIST);
    }
    // A free name has to work, which shows that the refusals above come from what stands at the
    // name. The assertion guards the use of value as a descriptor.
    const SysResult fresh = create("new");
    ASSERT_FALSE(fresh.Failed());
    files_->Close(static_cast<int>(fresh.value));
    // Frees the name again, or the second creation would find "new" there and fail with EEXIST.
    std::filesystem::remove("new");
  }
  EXPECT_EQ(test::ReadFileBytes(dir_.File("victim")), kept);
  EXPECT_EQ(test::ReadFileBytes(dir_.File("file")), kept);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("gone")));
}

TEST_F(PosixFileSystemTest, OpensARegularFileOnlyAndNamesWhatElseStandsThere) {
  test::WriteFileBytes(dir_.File("regular"), {1, 2});
  std::filesystem::create_symlink(dir_.File("regular"), "link");
  std::filesystem::create_directory("directory");
  // Nothing opens this FIFO for writing, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  struct Case {
    const char* name;
    FileKind kind;
  };
  for (const Case& c : {Case{"link", FileKind::kSymlink}, Case{"directory", FileKind::kDirectory},
                        Case{"fifo", FileKind::kFifo}}) {
    SCOPED_TRACE(c.name);
    const OpenedRegularFile found = files_->OpenRegularForReading(c.name);
    EXPECT_EQ(found.kind, c.kind);
    // Finding something other than a regular file is an answer and not an error: kind tells what
    // it is. A missing name, below, reports both kNothing and ENOENT.
    EXPECT_FALSE(found.opened.Failed());
  }
  const OpenedRegularFile missing = files_->OpenRegularForReading("missing");
  EXPECT_EQ(missing.kind, FileKind::kNothing);
  EXPECT_EQ(missing.opened.error, ENOENT);
  const OpenedRegularFile regular = files_->OpenRegularForReading("regular");
  ASSERT_EQ(regular.kind, FileKind::kRegular);
  std::vector<std::uint8_t> bytes(2);
  // The size of the vector sets how much is asked for, here both bytes from offset 0.
  EXPECT_EQ(files_->ReadAt(static_cast<int>(regular.opened.value), bytes, 0).value, 2);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2}));
  // The descriptor of a regular file is left to the caller to close.
  files_->Close(static_cast<int>(regular.opened.value));
}

} // namespace
} // namespace dockward
