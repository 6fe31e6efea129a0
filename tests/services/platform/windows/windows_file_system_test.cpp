// The Windows file system itself, on Windows or under Wine, through the data file: an existing
// file opened with every kind of sharing, so that the game goes on with its own use of the
// file; what the game's own sharing modes and locks do to DOCKWARD; positioned transfers and
// the flush.

#include "datafile_builder/file_bytes.h"
#include "services/error.h"
#include "services/file/data_file.h"
#include "services/platform/windows/windows_platform.h"
#include "support/raised_error.h"
#include "support/temp_dir.h"
#include "support/test_file_system.h"
#include "support/working_directory.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include <windows.h>

namespace dockward {
namespace {

using test::RaisedError;

// The first byte of port 5's record and a two-byte field in it.
constexpr std::int32_t kPortBase = 145657;
// Positions count from 1, so this is position 145745, or offset 145744. It lies inside the 145782
// bytes that SetUp writes.
constexpr std::int32_t kOnHand = kPortBase + 88;

// Another program's handle on the data file, opened with the access and sharing it asks for.
class OtherProgram {
public:
  // The name is relative, so the test's directory must already be the working directory.
  // OPEN_EXISTING never creates the file, and a failure leaves a handle that IsOpen reports as not
  // open. A sharing of 0 shuts out every other open while this handle lives.
  OtherProgram(DWORD access, DWORD sharing)
      : handle_(CreateFileW(L"cxdata.dat", access, sharing, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OtherProgram() {
    if (IsOpen()) {
      CloseHandle(handle_);
    }
  }
  // The object owns its handle, and a copy would close it a second time.
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Handle() const { return handle_; }
  // Turns a position counted from 1 into an offset counted from 0. Where the range is already
  // locked, the call returns false at once instead of waiting. The lock belongs to this handle, so
  // the object must outlive the checks made against it.
  bool Lock(std::int32_t position, DWORD bytes) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(position - 1);
    return LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, bytes, 0,
                      &at) != 0;
  }

private:
  HANDLE handle_;
};

class WindowsFileSystemTest : public ::testing::Test {
protected:
  // Fills the file with 0x41, so that a byte read from it can be told from the zeros given beyond
  // its end. The size reaches 125 bytes past kPortBase, to position 145782.
  void SetUp() override {
    test::Bytes bytes(static_cast<std::size_t>(kPortBase + 125), 0x41);
    test::WriteFileBytes(dir_.File("cxdata.dat"), bytes);
  }

  // Must stay ahead of in_dir_, which is built from its path. Members are destroyed in reverse
  // order, so in_dir_ goes first, while the directory still exists.
  test::TempDir dir_;
  test::WorkingDirectory in_dir_{dir_.Path()};
  test::TestFileSystem files_;
};

TEST_F(WindowsFileSystemTest, AMissingFileRaises53AndCreatesNothing) {
  std::filesystem::remove(dir_.File("cxdata.dat"));
  // A neighbour in the directory that must be neither opened in place of the missing file nor
  // changed in the listing.
  test::WriteFileBytes(dir_.File("other.dat"), {1});
  const std::set<std::string> before = dir_.Listing();
  EXPECT_EQ(RaisedError([&] { OpenDataFile(files_); }), errors::kFileNotFound);
  EXPECT_EQ(dir_.Listing(), before);
}

TEST_F(WindowsFileSystemTest, TheGameGoesOnReadingWritingAndRenamingTheOpenFile) {
  DataFile file = OpenDataFile(files_);
  EXPECT_EQ(file.access, FileAccess::kReadWrite);
  // Windows checks sharing both ways: this open succeeds only if the data file's handle shares
  // reading, writing and deleting, and if the sharing given here covers the access that handle
  // has.
  const OtherProgram game(GENERIC_READ | GENERIC_WRITE | DELETE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  EXPECT_TRUE(game.IsOpen());
  // A rename needs delete access to the file, so it fails while any open handle doesn't share
  // deletion.
  EXPECT_NE(MoveFileExW(L"cxdata.dat", L"renamed.dat", 0), 0) << GetLastError();
  CloseDataFile(file);
}

TEST_F(WindowsFileSystemTest, AFileTheGameHoldsWithoutSharingRaises70AfterEveryAccess) {
  const OtherProgram game(GENERIC_READ | GENERIC_WRITE, 0);
  ASSERT_TRUE(game.IsOpen());
  EXPECT_EQ(RaisedError([&] { OpenDataFile(files_); }), errors::kPermissionDenied);
  // A sharing violation is an access refusal, so all three accesses are tried before 70 is raised.
  EXPECT_EQ(files_.opens, (std::vector<FileAccess>{FileAccess::kReadWrite, FileAccess::kWriteOnly,
                                                   FileAccess::kReadOnly}));
}

TEST_F(WindowsFileSystemTest, AFileTheGameSharesForReadingOnlyIsShownAndAWriteRaises75) {
  // Sharing for reading alone refuses the read-write and write-only opens, which leaves the
  // read-only one to succeed.
  const OtherProgram game(GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(game.IsOpen());
  DataFile file = OpenDataFile(files_);
  EXPECT_EQ(file.access, FileAccess::kReadOnly);
  std::array<std::uint8_t, 2> field{};
  GetField(file, kOnHand, field);
  EXPECT_EQ(field, (std::array<std::uint8_t, 2>{0x41, 0x41}));
  // The refusal now comes from writing through a read-only handle, not from the sharing, so it is
  // 75 and not 70.
  EXPECT_EQ(RaisedError([&] { PutField(file, kOnHand, field); }), errors::kPathFileAccess);
  CloseDataFile(file);
}

TEST_F(WindowsFileSystemTest, ARangeTheGameHasLockedRaises70AndTheRestIsRead) {
  // Shares everything, so the data file opens for reading and writing and the locked range is the
  // only obstacle.
  OtherProgram game(GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_TRUE(game.Lock(kOnHand, 2));
  // A lock doesn't hinder the handle that took it, so the probe needs a handle of its own.
  const OtherProgram reader(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  std::array<std::uint8_t, 2> probe{};
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(kOnHand - 1);
  if (ReadFile(reader.Handle(), probe.data(), 2, nullptr, &at)) {
    GTEST_SKIP() << "locks bind no other handle's reads here (Wine's don't)";
  }
  DataFile file = OpenDataFile(files_);
  std::array<std::uint8_t, 2> field{};
  // The first field of the record lies outside the two locked bytes and has to be read without an
  // error.
  GetField(file, kPortBase, field);
  EXPECT_EQ(RaisedError([&] { GetField(file, kOnHand, field); }), errors::kPermissionDenied);
  EXPECT_EQ(RaisedError([&] { PutField(file, kOnHand, field); }), errors::kPermissionDenied);
  CloseDataFile(file);
}

TEST_F(WindowsFileSystemTest, ReadsAndWritesAtPositionsAndBeyondTheEnd) {
  std::filesystem::resize_file(dir_.File("cxdata.dat"), 10);
  DataFile file = OpenDataFile(files_);
  // Filled with 0xAA so that a byte the read leaves alone would show. Position 10 is the last byte
  // of the file, so the first byte becomes 0x41 and the second, beyond the end, becomes 0.
  std::array<std::uint8_t, 2> field{0xAA, 0xAA};
  GetField(file, 10, field);
  EXPECT_EQ(field, (std::array<std::uint8_t, 2>{0x41, 0}));
  GetField(file, kOnHand, field);
  EXPECT_EQ(field, (std::array<std::uint8_t, 2>{0, 0}));

  const std::array<std::uint8_t, 2> value{0x34, 0x12};
  PutField(file, 5, value);
  // Covers positions 21 and 22, beyond the 10 bytes there are, so the file grows to 22 bytes.
  PutField(file, 21, value);
  CloseDataFile(file);
  const test::Bytes after = test::ReadFileBytes(dir_.File("cxdata.dat"));
  ASSERT_EQ(after.size(), 22U);
  EXPECT_EQ(test::Int16At(after, 5), 0x1234);
  EXPECT_EQ(test::Int16At(after, 21), 0x1234);
  // Index 9 is position 10, the old last byte, which neither write may touch.
  EXPECT_EQ(after[9], 0x41);
  // Each write is brought to the medium, and FlushFileBuffers finds nothing to fault.
  EXPECT_EQ(files_.flushes, 2);
}

TEST_F(WindowsFileSystemTest, AReadOnlyFileIsShownAndAWriteRaises75) {
  SetFileAttributesW(L"cxdata.dat", FILE_ATTRIBUTE_READONLY);
  // The temporary handle is closed as soon as the condition has been evaluated, so it is gone
  // before the attribute is changed or the data file opened.
  if (OtherProgram(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE).IsOpen()) {
    SetFileAttributesW(L"cxdata.dat", FILE_ATTRIBUTE_NORMAL);
    GTEST_SKIP() << "the read-only attribute binds no one here (Wine run as root)";
  }
  DataFile file = OpenDataFile(files_);
  EXPECT_EQ(file.access, FileAccess::kReadOnly);
  const std::array<std::uint8_t, 2> value{1, 2};
  EXPECT_EQ(RaisedError([&] { PutField(file, kOnHand, value); }), errors::kPathFileAccess);
  CloseDataFile(file);
  // Windows can refuse to delete a read-only file, so the attribute comes off before the temporary
  // directory is cleared away.
  SetFileAttributesW(L"cxdata.dat", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsFileSystemTest, ADirectoryNamedCxdataDatRaises75) {
  std::filesystem::remove(dir_.File("cxdata.dat"));
  std::filesystem::create_directory(dir_.File("cxdata.dat"));
  // Windows answers an attempt to open a directory as a file with access denied, which the table
  // turns into 75.
  EXPECT_EQ(RaisedError([&] { OpenDataFile(files_); }), errors::kPathFileAccess);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.File("cxdata.dat")));
}

} // namespace
} // namespace dockward
