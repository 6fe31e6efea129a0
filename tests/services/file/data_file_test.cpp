/*
 * Opens, reads, writes and closes a data file in a temporary working directory and checks the
 * bytes on disk as well as the error numbers raised. Tests on PosixFileSystem cover name lookup,
 * permissions and locks; those on TestFileSystem set failures and count the calls that reach the
 * platform. A DataFile goes from OpenDataFile through GetField and PutField, whose positions count
 * from 1, to CloseDataFile, and it works through the file system it was opened with. Checks that
 * need another process or user run in a child, which sends its result back as text.
 */
#include "datafile_builder/file_bytes.h"
#include "services/error.h"
#include "services/file/data_file.h"
#include "services/platform/posix/posix_platform.h"
#include "support/raised_error.h"
#include "support/temp_dir.h"
#include "support/test_file_system.h"
#include "support/working_directory.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace dockward {
namespace {

using test::Bytes;
using test::DiffRanges;
using test::PositionsOf;
using test::ReadFileBytes;
using test::WriteFileBytes;

using test::RaisedError;

std::string_view AccessName(FileAccess access) {
  constexpr std::array<std::string_view, 3> kNames = {"read and write", "write only", "read only"};
  // The value of the enumerator is the index, so the names must stand in the order of the
  // enumeration.
  return kNames[static_cast<std::size_t>(access)];
}

// Each test runs in a fresh directory of its own, as the program runs in the game's directory.
class DataFileTest : public ::testing::Test {
protected:
  // The order matters: in_dir_ takes its path from dir_, and as members are destroyed in reverse,
  // it is gone before the directory object is.
  test::TempDir dir_;
  test::WorkingDirectory in_dir_{dir_.Path()};
  PosixFileSystem files_;
};

// Runs what in a child process and gives back the text it returned; the child can change
// what the test process must keep, such as its user.
std::string RunInChild(const std::function<std::string()>& what) {
  std::array<int, 2> pipe_ends{};
  if (pipe(pipe_ends.data()) != 0) {
    return "no pipe";
  }
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    std::string said;
    // No exception may leave this block, or the child would carry on as a second copy of the test
    // run. A RunError becomes "error" and its number, which the permissions test relies on.
    try {
      said = what();
    } catch (const RunError& error) {
      said = "error " + std::to_string(error.Number());
    } catch (...) {
      said = "exception";
    }
    const ssize_t ignored = write(pipe_ends[1], said.data(), said.size());
    static_cast<void>(ignored);
    // _exit skips exit handlers, destructors and the flushing of buffered output, which belong to
    // the parent and would otherwise happen twice.
    _exit(0);
  }
  // The parent must give up its copy of the write end, because the read loop ends only when no
  // process holds that end open.
  close(pipe_ends[1]);
  std::string said;
  std::array<char, 256> buffer{};
  ssize_t got = 0;
  while ((got = read(pipe_ends[0], buffer.data(), buffer.size())) > 0) {
    said.append(buffer.data(), static_cast<std::size_t>(got));
  }
  close(pipe_ends[0]);
  int status = 0;
  // The status is not looked at, but the wait is needed so that no finished child is left behind.
  // A child that dies early shows up as missing text.
  waitpid(child, &status, 0);
  return said;
}

// The child cannot skip the test for the parent, so it sends this text and the parent compares it.
constexpr std::string_view kCannotDropPrivileges = "cannot drop privileges";
constexpr uid_t kNobody = 65534;

// ---------------------------------------------------------------------------------------------
// Finding and opening the file

TEST_F(DataFileTest, AMissingFileRaises53AndCreatesNothing) {
  // The directory holds an unrelated file, so the lookup has a name to reject.
  WriteFileBytes(dir_.File("other.dat"), {1});
  const std::set<std::string> before = dir_.Listing();
  EXPECT_EQ(RaisedError([&] { OpenDataFile(files_); }), errors::kFileNotFound);
  EXPECT_EQ(dir_.Listing(), before);
}

TEST_F(DataFileTest, FindsTheNameWithoutRegardToCase) {
  struct Case {
    std::vector<std::string> names;
    // Which of the names is opened; none for a file not found.
    std::optional<std::size_t> opened;
  };
  // The name in lower case wins if it is there. Otherwise the cases agree with byte order, where
  // capitals come first: of cXdata.dat and CxData.Dat the second is opened. The last case has
  // names that only contain or resemble the right one.
  const std::vector<Case> cases = {
      {{"CXDATA.DAT", "CxData.dat", "cxdata.dat"}, 2},
      {{"cXdata.dat", "cxdata.dat"}, 1},
      {{"CxData.dat", "CXDATA.DAT"}, 1},
      {{"CXDATA.DAT"}, 0},
      {{"cXdata.dat", "CxData.Dat"}, 1},
      {{"cxdata.daT"}, 0},
      {{"cxdata.dat.bak", "xcxdata.dat", "cxdata.da", "cxdata"}, std::nullopt},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    // Each case has its own directory, as names left over from an earlier case could be the ones
    // found.
    const std::filesystem::path dir = dir_.File("case " + std::to_string(n));
    std::filesystem::create_directory(dir);
    const test::WorkingDirectory in_case(dir.string());
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      // The content tells the files apart: the file at index i holds i + 1. Counting from 1
      // matters because a read past the end gives 0.
      WriteFileBytes((dir / c.names[i]).string(), {static_cast<std::uint8_t>(i + 1)});
    }
    const std::string label = "first of " + c.names.front() + " and " + c.names.back();
    if (!c.opened) {
      EXPECT_EQ(RaisedError([&] { OpenDataFile(files_); }), errors::kFileNotFound) << label;
      continue;
    }
    DataFile file = OpenDataFile(files_);
    std::array<std::uint8_t, 1> field{};
    GetField(file, 1, field);
    EXPECT_EQ(field[0], *c.opened + 1) << label;
    CloseDataFile(file);
  }
}

// The permission bits decide the access only for a user they bind; root is run as nobody.
TEST_F(DataFileTest, ThePermissionsOfTheFileDecideTheAccess) {
  struct Case {
    mode_t mode;
    std::string_view outcome;
  };
  const std::vector<Case> cases = {
      {0666, "read and write; first byte 42; write error 0"},
      {0444, "read only; first byte 42; write error 75"},
      {0222, "write only; read error 75; write error 0"},
      {0000, "error 75"},
  };
  const std::string path = dir_.File("cxdata.dat");
  // The child may run as another user, who must be able to search and list this directory.
  std::filesystem::permissions(dir_.Path(), std::filesystem::perms::all);
  for (const Case& c : cases) {
    WriteFileBytes(path, {42, 7});
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    const std::string outcome = RunInChild([] {
      // The group has to be changed first, since a process that has given up root may no longer
      // change it.
      if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
        return std::string(kCannotDropPrivileges);
      }
      PosixFileSystem files;
      // With mode 0000 this raises 75. The error leaves the lambda, and RunInChild turns it into
      // the text "error 75" that the last case expects.
      DataFile file = OpenDataFile(files);
      std::array<std::uint8_t, 1> field{};
      // RaisedError gives 0 when nothing was raised, so a failure in reading does not keep the
      // write from being tried.
      const int read_error = RaisedError([&] { GetField(file, 1, field); });
      const std::array<std::uint8_t, 1> changed = {99};
      const int write_error = RaisedError([&] { PutField(file, 2, changed); });
      return std::string(AccessName(file.access)) + "; " +
             (read_error != 0 ? "read error " + std::to_string(read_error)
                              : "first byte " + std::to_string(field[0])) +
             "; write error " + std::to_string(write_error);
    });
    if (outcome == kCannotDropPrivileges) {
      GTEST_SKIP() << "the tests run as root and cannot run as another user";
    }
    EXPECT_EQ(outcome, c.outcome) << "mode " << std::oct << c.mode;
    // The rights are restored before the file is read back and before the next case overwrites it;
    // both would fail for an ordinary user under the stricter modes.
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    const Bytes expected = c.outcome.ends_with("write error 0") ? Bytes{42, 99} : Bytes{42, 7};
    EXPECT_EQ(ReadFileBytes(path), expected) << "mode " << std::oct << c.mode;
  }
}

TEST_F(DataFileTest, HoldsNoLockOnTheFile) {
  WriteFileBytes(dir_.File("cxdata.dat"), {1, 2});
  DataFile file = OpenDataFile(files_);
  // The locks are tried from another process because record locks of one process do not conflict
  // with each other. Both requests return at once when refused, so a held lock cannot hang the
  // test.
  const std::string others_lock = RunInChild([] {
    const int fd = open("cxdata.dat", O_RDWR);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    const bool record_lock = fcntl(fd, F_SETLK, &whole) == 0;
    const bool file_lock = flock(fd, LOCK_EX | LOCK_NB) == 0;
    return std::string(record_lock && file_lock ? "locked" : "refused");
  });
  EXPECT_EQ(others_lock, "locked");
  EXPECT_EQ(file.access, FileAccess::kReadWrite);
  CloseDataFile(file);
}

// ---------------------------------------------------------------------------------------------
// Reading and writing real files

TEST_F(DataFileTest, ReadsZeroBytesBeyondTheEndOfAShortFile) {
  struct Case {
    std::int32_t position;
    std::size_t width;
    Bytes read;
  };
  // Position p is offset p - 1, so position 2 with width 4 reads 2 and 3 and then two zeros. The
  // last case ends beyond what 32 bits can count.
  const std::vector<Case> cases = {
      {1, 2, {1, 2}},           {3, 1, {3}},
      {2, 4, {2, 3, 0, 0}},     {4, 2, {0, 0}},
      {1000, 20, Bytes(20, 0)}, {INT32_MAX, 40, Bytes(40, 0)},
  };
  WriteFileBytes(dir_.File("cxdata.dat"), {1, 2, 3});
  DataFile file = OpenDataFile(files_);
  for (const Case& c : cases) {
    // The filling of 0xAA shows that the zeros were put there by the read and were not in the
    // buffer before.
    Bytes field(c.width, 0xAA);
    GetField(file, c.position, field);
    EXPECT_EQ(field, c.read) << "position " << c.position << ", width " << c.width;
  }
  CloseDataFile(file);
}

TEST_F(DataFileTest, AnEmptyFileOpensAndReadsAsZeros) {
  WriteFileBytes(dir_.File("cxdata.dat"), {});
  DataFile file = OpenDataFile(files_);
  Bytes field(2, 0xAA);
  GetField(file, 145153, field);
  EXPECT_EQ(field, Bytes(2, 0));
  CloseDataFile(file);
}

TEST_F(DataFileTest, WritesOnlyTheFieldAndAtOnce) {
  const std::string path = dir_.File("cxdata.dat");
  const Bytes before(20, 5);
  WriteFileBytes(path, before);
  test::TestFileSystem files;
  DataFile file = OpenDataFile(files);
  // Position 19 is the last two bytes of the 20. Read with the low byte first, FF FE is 0xFEFF,
  // which is -257 as a signed 16-bit number.
  PutField(file, 19, Bytes{0xFF, 0xFE});
  // The file is read back while still open, so a write held until closing would be noticed.
  const Bytes after = ReadFileBytes(path);
  EXPECT_EQ(DiffRanges(before, after), PositionsOf(19, 2));
  EXPECT_EQ(test::Int16At(after, 19), -257);
  // Each write is brought to the medium before the edit counts as done.
  EXPECT_EQ(files.flushes, 1);
  PutField(file, 1, Bytes{7});
  EXPECT_EQ(files.flushes, 2);
  CloseDataFile(file);
}

// A program started by this one must not inherit the data file.
TEST_F(DataFileTest, TheFileIsClosedOnExec) {
  WriteFileBytes(dir_.File("cxdata.dat"), {1});
  DataFile file = OpenDataFile(files_);
  EXPECT_NE(fcntl(file.handle, F_GETFD) & FD_CLOEXEC, 0);
  CloseDataFile(file);
}

TEST_F(DataFileTest, AWriteBeyondTheEndMakesTheFileEndWithIt) {
  const std::string path = dir_.File("cxdata.dat");
  WriteFileBytes(path, {1, 2, 3});
  DataFile file = OpenDataFile(files_);
  PutField(file, 4, Bytes{9});
  EXPECT_EQ(ReadFileBytes(path), (Bytes{1, 2, 3, 9}));
  // Two bytes at position 10 end at 11, which is the new length. The gap from 5 to 9 is not
  // compared.
  PutField(file, 10, Bytes{7, 8});
  const Bytes after = ReadFileBytes(path);
  ASSERT_EQ(after.size(), 11u);
  EXPECT_EQ(Bytes(after.begin(), after.begin() + 4), (Bytes{1, 2, 3, 9}));
  EXPECT_EQ(Bytes(after.end() - 2, after.end()), (Bytes{7, 8}));
  CloseDataFile(file);
}

TEST_F(DataFileTest, APositionBelowOneRaises63BeforeAnyTransfer) {
  WriteFileBytes(dir_.File("cxdata.dat"), {1, 2, 3});
  test::TestFileSystem files;
  DataFile file = OpenDataFile(files);
  // The lowest value is included because subtracting 1 from it overflows 32 bits, so the check
  // must come before the offset is worked out.
  for (std::int32_t position : {0, -5, INT32_MIN}) {
    Bytes field(2, 0xAA);
    EXPECT_EQ(RaisedError([&] { GetField(file, position, field); }), errors::kBadRecordNumber)
        << "position " << position;
    EXPECT_EQ(field, Bytes(2, 0xAA)) << "position " << position;
    EXPECT_EQ(RaisedError([&] { PutField(file, position, field); }), errors::kBadRecordNumber)
        << "position " << position;
  }
  EXPECT_EQ(files.reads.size() + files.writes.size(), 0u);
  EXPECT_EQ(ReadFileBytes(dir_.File("cxdata.dat")), (Bytes{1, 2, 3}));
  CloseDataFile(file);
}

TEST_F(DataFileTest, ClosingClosesTheFileOnce) {
  WriteFileBytes(dir_.File("cxdata.dat"), {1});
  test::TestFileSystem files;
  DataFile file = OpenDataFile(files);
  CloseDataFile(file);
  // A second close must not reach the platform, where the same handle number may by then stand for
  // another file. Tests further down close files that a failure has already closed.
  CloseDataFile(file);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(files.closes, 1);
}

// ---------------------------------------------------------------------------------------------
// The platform's failures

TEST_F(DataFileTest, OpeningFallsBackToLessAccessAndTellsItsFailures) {
  constexpr auto kRw = FileAccess::kReadWrite;
  constexpr auto kWo = FileAccess::kWriteOnly;
  constexpr auto kRo = FileAccess::kReadOnly;
  struct Case {
    std::string_view name;
    std::array<int, 3> open_errors;
    int error;
    std::vector<FileAccess> tried;
  };
  // Each entry is the error of one attempt, and 0 lets it through. EACCES, EPERM, EROFS, EAGAIN
  // and ETXTBSY lead on to the next kind of access; the other errors end the opening at once. The
  // last attempt decides the number: EACCES followed by ENOENT raises 53, not 75.
  const std::vector<Case> cases = {
      {"refused, then write only", {EACCES, 0, 0}, 0, {kRw, kWo}},
      {"refused twice, then read only", {EPERM, EACCES, 0}, 0, {kRw, kWo, kRo}},
      {"write-protected, then read only", {EROFS, EROFS, 0}, 0, {kRw, kWo, kRo}},
      {"locked, then read only", {EAGAIN, EAGAIN, 0}, 0, {kRw, kWo, kRo}},
      {"refused all three ways", {EACCES, EACCES, EACCES}, 75, {kRw, kWo, kRo}},
      {"not permitted all three ways", {EPERM, EPERM, EPERM}, 75, {kRw, kWo, kRo}},
      {"locked all three ways", {EAGAIN, EAGAIN, EAGAIN}, 70, {kRw, kWo, kRo}},
      {"busy all three ways", {ETXTBSY, ETXTBSY, ETXTBSY}, 70, {kRw, kWo, kRo}},
      {"write-protected all three ways", {EROFS, EROFS, EROFS}, 70, {kRw, kWo, kRo}},
      {"refused, then gone", {EACCES, ENOENT, 0}, 53, {kRw, kWo}},
      {"refused, then a medium failure", {EACCES, EIO, 0}, 57, {kRw, kWo}},
      {"path not found", {ENOTDIR, 0, 0}, 76, {kRw}},
      {"no such device address", {ENXIO, 0, 0}, 68, {kRw}},
      {"no such device", {ENODEV, 0, 0}, 68, {kRw}},
      {"a medium failure", {EIO, 0, 0}, 57, {kRw}},
      {"no medium", {ENOMEDIUM, 0, 0}, 71, {kRw}},
      {"a medium of unknown type", {EMEDIUMTYPE, 0, 0}, 72, {kRw}},
      {"no free handle", {EMFILE, 0, 0}, 75, {kRw}},
      {"no free handle in the system", {ENFILE, 0, 0}, 75, {kRw}},
      {"a directory", {EISDIR, 0, 0}, 75, {kRw}},
      {"a loop of links", {ELOOP, 0, 0}, 75, {kRw}},
      {"an invalid request", {EINVAL, 0, 0}, 75, {kRw}},
  };
  WriteFileBytes(dir_.File("cxdata.dat"), {1});
  for (const Case& c : cases) {
    test::TestFileSystem files;
    files.open_errors = c.open_errors;
    std::optional<DataFile> file;
    EXPECT_EQ(RaisedError([&] { file = OpenDataFile(files); }), c.error) << c.name;
    EXPECT_EQ(files.opens, c.tried) << c.name;
    if (file) {
      // The last access tried is the one that succeeded, so the file must carry it.
      EXPECT_EQ(file->access, c.tried.back()) << c.name;
      CloseDataFile(*file);
    }
  }
}

TEST_F(DataFileTest, ATransferFailureRaisesItsNumberAndAFullMediumClosesTheFile) {
  enum class Transfer { kRead, kWrite };
  struct Case {
    std::string_view name;
    Transfer transfer;
    int errno_value;
    int error;
    bool closed;
  };
  // The number depends on the direction as well as the error: EIO is 57 for a read and 25 for a
  // write. Only the three errors that mean no more room close the file.
  const std::vector<Case> cases = {
      {"a read fault", Transfer::kRead, EIO, 57, false},
      {"a locked read", Transfer::kRead, EAGAIN, 70, false},
      {"a refused read", Transfer::kRead, EBADF, 75, false},
      {"a read of a directory", Transfer::kRead, EISDIR, 75, false},
      {"a refused move before a read", Transfer::kRead, EINVAL, 63, false},
      {"a read from a device gone", Transfer::kRead, ENXIO, 68, false},
      {"a write fault", Transfer::kWrite, EIO, 25, false},
      {"a full medium", Transfer::kWrite, ENOSPC, 61, true},
      {"a full quota", Transfer::kWrite, EDQUOT, 61, true},
      {"a file at its size limit", Transfer::kWrite, EFBIG, 61, true},
      {"a locked write", Transfer::kWrite, EAGAIN, 70, false},
      {"a write-protected medium", Transfer::kWrite, EROFS, 70, false},
      {"a refused write", Transfer::kWrite, EBADF, 75, false},
      {"a write to a device gone", Transfer::kWrite, ENXIO, 68, false},
      {"a write of a medium without media", Transfer::kWrite, ENOMEDIUM, 71, false},
  };
  WriteFileBytes(dir_.File("cxdata.dat"), {1, 2});
  for (const Case& c : cases) {
    test::TestFileSystem files;
    DataFile file = OpenDataFile(files);
    Bytes field(2, 0);
    if (c.transfer == Transfer::kRead) {
      // The failure is set after the file has been opened, so it meets the transfer alone.
      files.read_error = c.errno_value;
      EXPECT_EQ(RaisedError([&] { GetField(file, 1, field); }), c.error) << c.name;
    } else {
      files.write_error = c.errno_value;
      EXPECT_EQ(RaisedError([&] { PutField(file, 1, field); }), c.error) << c.name;
    }
    EXPECT_EQ(file.IsOpen(), !c.closed) << c.name;
    EXPECT_EQ(files.closes, c.closed ? 1 : 0) << c.name;
    CloseDataFile(file);
  }
}

// A fault that the system reports only when the data is brought to the medium is the write's
// fault; a file that can't be flushed because of what it is (a device) is no fault at all.
TEST_F(DataFileTest, AFailingFlushIsTheWritesFailure) {
  struct Case {
    std::string_view name;
    int errno_value;
    int error;
    bool closed;
  };
  // EROFS raises 70 when a write reports it but is ignored when the flush does, so a flush error
  // cannot simply be treated like a write error.
  const std::vector<Case> cases = {
      {"a write fault reported late", EIO, 25, false},
      {"a medium found full", ENOSPC, 61, true},
      {"a quota found full", EDQUOT, 61, true},
      {"a device that can't be flushed", EINVAL, 0, false},
      {"a special file that can't be flushed", EROFS, 0, false},
      {"a refused flush", EBADF, 75, false},
  };
  WriteFileBytes(dir_.File("cxdata.dat"), {1, 2});
  for (const Case& c : cases) {
    test::TestFileSystem files;
    DataFile file = OpenDataFile(files);
    files.flush_error = c.errno_value;
    EXPECT_EQ(RaisedError([&] { PutField(file, 2, Bytes{9}); }), c.error) << c.name;
    EXPECT_EQ(files.flushes, 1) << c.name;
    EXPECT_EQ(file.IsOpen(), !c.closed) << c.name;
    // The flush comes after the transfer, so the new byte is in the file whatever number was
    // raised.
    EXPECT_EQ(ReadFileBytes(dir_.File("cxdata.dat")), (Bytes{1, 9})) << c.name;
    CloseDataFile(file);
  }
}

TEST_F(DataFileTest, AShortWriteRaises61AndLeavesTheFileClosed) {
  WriteFileBytes(dir_.File("cxdata.dat"), {1, 2});
  // None, one and all but one of the 20 bytes are stored. No error code comes with a short write,
  // so the count alone must lead to the full-disk error.
  for (std::int64_t stored : {0, 1, 19}) {
    test::TestFileSystem files;
    files.short_write_at = 1;
    files.short_write_stores = stored;
    DataFile file = OpenDataFile(files);
    EXPECT_EQ(RaisedError([&] { PutField(file, 1, Bytes(20, 'n')); }), errors::kDiskFull)
        << stored << " bytes stored";
    EXPECT_FALSE(file.IsOpen());
    CloseDataFile(file);
    EXPECT_EQ(files.closes, 1) << stored << " bytes stored";
    Bytes field(1, 0);
    EXPECT_NE(RaisedError([&] { GetField(file, 1, field); }), 0) << stored << " bytes stored";
    // The single transfer is the short write: the missing bytes are not sent again, and the read
    // on the closed file fails before it reaches the platform.
    EXPECT_EQ(files.reads.size() + files.writes.size(), 1u) << stored << " bytes stored";
  }
}

} // namespace
} // namespace dockward
