// What the Windows error codes mean to the program: the table itself, and what the data file
// makes of each kind of failure when a Windows file system reports it through the seam (the
// refusals that the access fall-backs get past, a file another program holds locked, a
// removable drive taken out).

#include "services/error.h"
#include "services/file/data_file.h"
#include "services/platform/windows/windows_error_table.h"
#include "support/raised_error.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace dockward {
namespace {

// The Windows error codes by the names of the Windows headers, written out once more here.
constexpr int kInvalidFunction = 1;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidDrive = 15;
constexpr int kWriteProtect = 19;
constexpr int kBadUnit = 20;
constexpr int kNotReady = 21;
constexpr int kCrc = 23;
constexpr int kSeek = 25;
constexpr int kNotDosDisk = 26;
constexpr int kSectorNotFound = 27;
constexpr int kWriteFault = 29;
constexpr int kReadFault = 30;
constexpr int kGenFailure = 31;
constexpr int kSharingViolation = 32;
constexpr int kLockViolation = 33;
constexpr int kHandleDiskFull = 39;
constexpr int kDevNotExist = 55;
constexpr int kInvalidParameter = 87;
constexpr int kDiskFull = 112;
constexpr int kUnrecognizedMedia = 1785;

// ---------------------------------------------------------------------------------------------
// The table

struct CodeCase {
  int code;
  // For code 5 this is 75, whether the failure came from an open, a read or a write. What sets the
  // open apart is the flag in the next field.
  int error_number; // the same on opening, reading and writing
  // Expected of the open alone: the test wants false for reads, writes and flushes even where this
  // is true, because only an open has another access to fall back to.
  bool access_refusal;
  // Differs from error_number in one row: kInvalidFunction is 75 elsewhere but 0 on a flush, which
  // stands for no error at all.
  int on_flush;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CodeCase. A failing case then shows its code instead of the raw bytes of the struct.
void PrintTo(const CodeCase& c, std::ostream* out) {
  *out << "Windows error " << c.code;
}

class WindowsErrorTableTest : public ::testing::TestWithParam<CodeCase> {};

// Each row is asked for all four operations. Code 5, for example, has to give {75, true} on
// opening and {75, false} on reading, writing and flushing.
TEST_P(WindowsErrorTableTest, GivesTheErrorNumberOnEveryOperation) {
  const CodeCase& c = GetParam();
  EXPECT_EQ(WindowsFailure(c.code, FileOperation::kOpen),
            (FileFailure{c.error_number, c.access_refusal}));
  EXPECT_EQ(WindowsFailure(c.code, FileOperation::kRead), (FileFailure{c.error_number, false}));
  EXPECT_EQ(WindowsFailure(c.code, FileOperation::kWrite), (FileFailure{c.error_number, false}));
  EXPECT_EQ(WindowsFailure(c.code, FileOperation::kFlush), (FileFailure{c.on_flush, false}));
}

// Four codes carry the access refusal: 5, 19, 32 and 33. Kinds of failure share numbers, so 70
// alone doesn't tell a locked range from a write-protected medium. The last row, 0x7FFF, is none
// of the codes named above and pins the number for a code without an entry of its own, 75.
INSTANTIATE_TEST_SUITE_P(
    Codes, WindowsErrorTableTest,
    ::testing::Values(
        CodeCase{kFileNotFound, 53, false, 53}, CodeCase{kPathNotFound, 76, false, 76},
        CodeCase{kAccessDenied, 75, true, 75}, CodeCase{kSharingViolation, 70, true, 70},
        CodeCase{kLockViolation, 70, true, 70}, CodeCase{kWriteProtect, 70, true, 70},
        CodeCase{kNotReady, 71, false, 71}, CodeCase{kNotDosDisk, 72, false, 72},
        CodeCase{kUnrecognizedMedia, 72, false, 72}, CodeCase{kBadUnit, 68, false, 68},
        CodeCase{kDevNotExist, 68, false, 68}, CodeCase{kInvalidDrive, 68, false, 68},
        CodeCase{kWriteFault, 25, false, 25}, CodeCase{kReadFault, 57, false, 57},
        CodeCase{kCrc, 57, false, 57}, CodeCase{kSeek, 57, false, 57},
        CodeCase{kSectorNotFound, 57, false, 57}, CodeCase{kGenFailure, 57, false, 57},
        CodeCase{kHandleDiskFull, 61, false, 61}, CodeCase{kDiskFull, 61, false, 61},
        CodeCase{kTooManyOpenFiles, 75, false, 75}, CodeCase{kInvalidParameter, 75, false, 75},
        CodeCase{kInvalidFunction, 75, false, 0}, CodeCase{0x7FFF, 75, false, 75}));

// ---------------------------------------------------------------------------------------------
// Through the seam

// A file system that fails as told, with Windows error codes, and otherwise holds an empty file.
class WindowsCodesFileSystem final : public FileSystem {
public:
  // The code an open with each access gives; 0 opens.
  std::array<int, 3> open_errors{};
  // With 0 a read succeeds with no bytes, which is how the empty file shows itself. Any other
  // value fails every read.
  int read_error = 0;
  // With 0 a write reports all its bytes as written, though nothing is kept.
  int write_error = 0;
  // Set apart from write_error so that a case can let the write succeed and have only the flush
  // after it fail.
  int flush_error = 0;

  // Every access asked for, in order, failed opens included. The open tests compare it with the
  // fall-backs they expect.
  std::vector<FileAccess> opens;
  int closes = 0;

  // The attempt is recorded before its outcome is chosen, so refused opens are seen too. The
  // numeric value of the access picks the entry of open_errors, so the entries must stand in the
  // order of the FileAccess enumerators, and a fourth enumerator would need a fourth entry.
  SysResult Open(const std::string&, FileAccess access) override {
    opens.push_back(access);
    const int error = open_errors[static_cast<std::size_t>(access)];
    return error != 0 ? SysResult{0, error} : SysResult{kHandle, 0};
  }
  SysResult CreateExclusiveAndFlushDirectory(const std::string&) override { return {}; }
  SysResult ChangeDirectory(const std::string&) override { return {}; }
  // Lists no names, so a missing data file can't be found under another spelling.
  std::vector<std::string> ListCurrentDirectory() override { return {}; }
  // The span is left untouched and the count is 0 in every case. With no error that means the end
  // of the file, so a field read here lies wholly beyond the end.
  SysResult ReadAt(int, std::span<std::uint8_t>, std::int64_t) override { return {0, read_error}; }
  // Success reports the full length of the span, so the caller has no short write to deal with.
  SysResult WriteAt(int, std::span<const std::uint8_t> from, std::int64_t) override {
    return write_error != 0 ? SysResult{0, write_error}
                            : SysResult{static_cast<std::int64_t>(from.size()), 0};
  }
  SysResult Flush(int) override { return {0, flush_error}; }
  void Close(int) override { ++closes; }
  // The tests here open, read and write the data file alone.
  SysResult CreateExclusive(const std::string&) override { return {0, kNotSupported}; }
  OpenedRegularFile OpenRegularForReading(const std::string&) override {
    return {{0, kNotSupported}, FileKind::kNothing};
  }
  SysResult Remove(const std::string&) override { return {0, kNotSupported}; }
  SysResult FlushDirectory(const std::string&) override { return {0, kNotSupported}; }
  std::optional<FileIdentity> IdentityOf(int) override { return std::nullopt; }
  std::optional<FileIdentity> IdentityOfName(const std::string&) override { return std::nullopt; }
  SysResult Lock(int, int) override { return {0, kNotSupported}; }
  void Unlock(int) override {}
  // Joins the fake to the code under test: the raw codes set above go through the real table, and
  // the data file acts on what the table makes of them.
  FileFailure Failure(int error, FileOperation operation) const override {
    return WindowsFailure(error, operation);
  }
  std::string ResolvedName(const std::string& name) override { return name; }
  std::optional<std::uint64_t> LinkCount(int) override { return std::nullopt; }
  bool IsNameTaken(int) const override { return false; }

private:
  static constexpr std::int64_t kHandle = 3;
  // Given by the operations that these tests don't expect to be called, so that a call to one
  // comes back as a failure instead of passing for a success.
  static constexpr int kNotSupported = 50;
};

using test::RaisedError;

constexpr FileAccess kReadWrite = FileAccess::kReadWrite;
constexpr FileAccess kWriteOnly = FileAccess::kWriteOnly;
constexpr FileAccess kReadOnly = FileAccess::kReadOnly;

struct OpenCase {
  std::string_view what;
  // One Windows code for each access, in the order read-write, write-only, read-only.
  std::array<int, 3> open_errors;
  // The attempts expected, in order. The list ends where an open succeeds or where the failure
  // allows no further fall-back.
  std::vector<FileAccess> tried;
  int raised; // 0 when it opens
};

void PrintTo(const OpenCase& c, std::ostream* out) {
  *out << c.what;
}

class WindowsOpenTest : public ::testing::TestWithParam<OpenCase> {};

// Only a failure that the table marks as an access refusal may lead to the next access. Any other
// ends the attempts at once, and its error is the one raised.
TEST_P(WindowsOpenTest, FallsBackAsFarAsTheFailureAllows) {
  const OpenCase& c = GetParam();
  WindowsCodesFileSystem files;
  // Has to be set before OpenDataFile, which makes all its attempts within the one call.
  files.open_errors = c.open_errors;
  EXPECT_EQ(RaisedError([&] { OpenDataFile(files); }), c.raised);
  // The error alone wouldn't show a needless extra attempt, since three equal refusals raise the
  // same number as one. The list of opens does.
  EXPECT_EQ(files.opens, c.tried);
}

// In the row with codes 5, 21 and 0, the read-write open is refused, so write-only is tried. Code
// 21 is no refusal, so 71 is raised and read-only is never reached, though its 0 would have opened
// the file. The zeros after a first failure serve the same end: a wrong fall-back would open the
// file and raise nothing.
INSTANTIATE_TEST_SUITE_P(
    Opens, WindowsOpenTest,
    ::testing::Values(
        OpenCase{"the game holds the file without sharing it",
                 {kSharingViolation, kSharingViolation, kSharingViolation},
                 {kReadWrite, kWriteOnly, kReadOnly},
                 70},
        OpenCase{"a write-protected medium opens for reading",
                 {kWriteProtect, kWriteProtect, 0},
                 {kReadWrite, kWriteOnly, kReadOnly},
                 0},
        OpenCase{"the game shares the file for reading only",
                 {kSharingViolation, kSharingViolation, 0},
                 {kReadWrite, kWriteOnly, kReadOnly},
                 0},
        OpenCase{"refused all three ways",
                 {kAccessDenied, kAccessDenied, kAccessDenied},
                 {kReadWrite, kWriteOnly, kReadOnly},
                 75},
        OpenCase{"a removable drive taken out", {kNotReady, 0, 0}, {kReadWrite}, 71},
        OpenCase{"a medium of an unknown kind", {kUnrecognizedMedia, 0, 0}, {kReadWrite}, 72},
        OpenCase{"a drive that is not there", {kInvalidDrive, 0, 0}, {kReadWrite}, 68},
        OpenCase{"a refusal, then the drive taken out",
                 {kAccessDenied, kNotReady, 0},
                 {kReadWrite, kWriteOnly},
                 71},
        OpenCase{"no free handle", {kTooManyOpenFiles, 0, 0}, {kReadWrite}, 75},
        OpenCase{"the directory part is missing", {kPathNotFound, 0, 0}, {kReadWrite}, 76},
        OpenCase{"no data file in any spelling",
                 {kFileNotFound, kFileNotFound, kFileNotFound},
                 {kReadWrite},
                 53}));

struct TransferCase {
  std::string_view what;
  int read_error;
  int write_error;
  int flush_error;
  // The first error that the read or the write raises, or 0 when both go through.
  int raised;
  bool closed; // whether the failure closed the data file
};

void PrintTo(const TransferCase& c, std::ostream* out) {
  *out << c.what;
}

class WindowsTransferTest : public ::testing::TestWithParam<TransferCase> {};

// One read and one write of the same field run under the codes of the row, and then the data file
// is checked for whether it is still open.
TEST_P(WindowsTransferTest, RaisesTheErrorOfTheFailure) {
  const TransferCase& c = GetParam();
  WindowsCodesFileSystem files;
  files.read_error = c.read_error;
  files.write_error = c.write_error;
  files.flush_error = c.flush_error;
  // open_errors is left at zeros, so the first open, for reading and writing, succeeds and only
  // the transfers can fail.
  DataFile file = OpenDataFile(files);
  std::array<std::uint8_t, 2> field{};
  // The read comes first, and an error from it skips the write. The write and flush rows therefore
  // rely on a read beyond the end of the empty file raising nothing.
  EXPECT_EQ(RaisedError([&] {
              GetField(file, 145153, field);
              PutField(file, 145153, field);
            }),
            c.raised);
  // A full disk is the one row that expects the file closed. After the other failures it has to
  // stay open for further use.
  EXPECT_EQ(!file.IsOpen(), c.closed);
}

// The flush rows let the write itself succeed. Code 29 from the flush still raises 25, while code
// 1 from the flush counts as no failure, so that row ends with 0 and the file open.
INSTANTIATE_TEST_SUITE_P(
    Transfers, WindowsTransferTest,
    ::testing::Values(
        TransferCase{"a read of a range the game has locked", kLockViolation, 0, 0, 70, false},
        TransferCase{"a write of a range the game has locked", 0, kLockViolation, 0, 70, false},
        TransferCase{"a read after the drive was taken out", kNotReady, 0, 0, 71, false},
        TransferCase{"a write to a medium of an unknown kind", 0, kNotDosDisk, 0, 72, false},
        TransferCase{"a bad sector", kCrc, 0, 0, 57, false},
        TransferCase{"a write fault", 0, kWriteFault, 0, 25, false},
        TransferCase{"a full disk", 0, kDiskFull, 0, 61, true},
        TransferCase{"a write to a file open for reading", 0, kAccessDenied, 0, 75, false},
        TransferCase{"a write fault that the flush reports", 0, 0, kWriteFault, 25, false},
        TransferCase{"a flush of a device that can't be flushed", 0, 0, kInvalidFunction, 0,
                     false}));

} // namespace
} // namespace dockward
