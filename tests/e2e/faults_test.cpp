// The data file as the file system really gives it: full, refused, odd, large, missing or
// named in another case. Each test runs the built program against a real file and proves from
// its exit status, its output and the file's bytes that nothing was lost or made up.

#include "e2e/faults_fixture.h"
#include "support/case_names.h"
#include "support/traced_program.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace dockward::test::faults {
namespace {

constexpr int kDiskFull = 61;
constexpr int kFileNotFound = 53;
constexpr int kPathFileAccess = 75;

constexpr std::size_t npos = std::string::npos;

bool Contains(const std::string& text, std::string_view piece) {
  return text.find(piece) != npos;
}

// ---------------------------------------------------------------------------------------------
// Disk full: the first write that the medium can't store raises 61 and ends the run.

class FaultsDevFullTest : public FaultsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FaultsDevFullTest, TheFirstWriteOfAnEditRaises61) {
  std::filesystem::create_symlink("/dev/full", DataFilePath());
  const FaultRun run = RunScript(GetParam());

  EXPECT_EQ(run.status, kDiskFull) << run.output;
  // Reading the device gives zero bytes: the record is there, empty, of class 7.
  EXPECT_TRUE(Contains(RecordScreenOfPass(run.output, 1), "[B] Class : 7 \r\n")) << run.output;
  EXPECT_TRUE(EndsWithErrorLevel(run.output, kDiskFull));
}

// The name edit's first write is one byte, the class edit's the first of four fields.
INSTANTIATE_TEST_SUITE_P(Edits, FaultsDevFullTest,
                         ::testing::Values("a\rHarbour\r", "b\r3\r", "e\r0\r", "1\r50\r"),
                         [](const auto& case_info) {
                           return "Edit" + NameFromWords(std::string_view(case_info.param, 1));
                         });

// ---------------------------------------------------------------------------------------------
// Durable writes: each field is brought to the medium before anything else happens, so that an
// accepted edit is on the disk when the next screen shows it.

// The names of the system calls in an strace log, in order.
std::vector<std::string> CallNames(const std::string& log_path) {
  std::ifstream log(log_path);
  std::vector<std::string> names;
  for (std::string line; std::getline(log, line);) {
    names.push_back(line.substr(0, line.find('(')));
  }
  return names;
}

TEST_F(FaultsTest, EachFieldWriteIsFlushedBeforeTheNextCall) {
  if (!CanTrace()) {
    GTEST_SKIP() << "strace can't trace programs here";
  }
  WriteDataFile(DataFileBuilder().SetPort(kPort, SomePort()));
  const std::string log = dir_.File("calls.log");
  const PtyProgram program = UnderStrace(Dockward(), "pread64,pwrite64,fdatasync", log);
  // The class edit writes four fields, the stock edit one.
  const FaultRun run = Run(program, "b\r3\re\r5\rq\r");
  ASSERT_EQ(run.status, 0) << run.output;

  const std::vector<std::string> calls = CallNames(log);
  int writes = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] == "pwrite64") {
      ++writes;
      ASSERT_LT(i + 1, calls.size());
      EXPECT_EQ(calls[i + 1], "fdatasync") << "after write " << writes;
    }
  }
  EXPECT_EQ(writes, 5);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "fdatasync"), 5);
}

// A file system of its own for one test, unmounted when the test ends.
class SmallFileSystem {
public:
  // Null when mounting is not permitted here.
  static std::unique_ptr<SmallFileSystem> Mount(const std::string& path, std::string_view size) {
    std::filesystem::create_directory(path);
    const std::string options = "size=" + std::string(size) + ",mode=0755";
    if (mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      return nullptr;
    }
    return std::unique_ptr<SmallFileSystem>(new SmallFileSystem(path));
  }
  ~SmallFileSystem() { umount2(path_.c_str(), MNT_DETACH); }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  // Writes a file as large as the free space; afterwards no block is left.
  void FillUp() const {
    const int fd = open((path_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    const std::vector<char> block(65536, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    close(fd);
    struct statvfs space {};
    ASSERT_EQ(statvfs(path_.c_str(), &space), 0);
    ASSERT_EQ(space.f_bavail, 0U);
  }

  void MakeReadOnly() const {
    ASSERT_EQ(mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
  }

private:
  explicit SmallFileSystem(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// A field that the program wrote, or the part of one that the file system stored before it was
// full.
struct StoredField {
  std::size_t offset; // from the port record's first byte
  Bytes bytes;
};

// The data file fills whole pages of a small file system that is otherwise full, so a write
// in place succeeds and a write that needs a new page fails.
struct FullMediumCase {
  const char* name;
  int port;
  std::size_t pages; // the data file's size; its end lies inside the port's record
  const char* script;
  std::vector<StoredField> stored;
};

void PrintTo(const FullMediumCase& full, std::ostream* os) {
  *os << full.name;
}

class FaultsFullMediumTest : public FaultsTest,
                             public ::testing::WithParamInterface<FullMediumCase> {};

TEST_P(FaultsFullMediumTest, Raises61AndKeepsTheFieldsBefore) {
  constexpr long kPage = 4096;
  if (sysconf(_SC_PAGESIZE) != kPage) {
    GTEST_SKIP() << "the file's end lies where the cases need it only with pages of 4096 bytes";
  }
  const std::string mount_point = dir_.File("fs");
  const auto file_system = SmallFileSystem::Mount(mount_point, "1m");
  if (!file_system) {
    GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  }
  const FullMediumCase& full = GetParam();
  const std::size_t size = full.pages * static_cast<std::size_t>(kPage);
  PortFields port = SomePort();
  port.on_hand = {1000, 200, 300};
  port.production = {100, 60, 70};
  DataFileBuilder file;
  file.SetPort(full.port, port).SetSize(size);
  file.WriteTo(mount_point + "/cxdata.dat");
  ASSERT_NO_FATAL_FAILURE(file_system->FillUp());

  PtyProgram program = Dockward({std::to_string(full.port)});
  program.working_directory = mount_point;
  const FaultRun run = Run(program, full.script);

  EXPECT_EQ(run.status, kDiskFull) << run.output;
  EXPECT_TRUE(EndsWithErrorLevel(run.output, kDiskFull));
  Bytes expected = file.Build();
  for (const StoredField& field : full.stored) {
    Store(expected, layout::PortBase(full.port) + field.offset, field.bytes);
  }
  const Bytes after = ReadFileBytes(mount_point + "/cxdata.dat");
  EXPECT_EQ(after.size(), size);
  EXPECT_EQ(DiffRanges(expected, after), std::vector<std::size_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Writes, FaultsFullMediumTest,
    ::testing::Values(
        // Port 51's record is cut before its price changes: the first price change would make
        // the file longer, and nothing of it is stored.
        FullMediumCase{"BeyondTheEnd",
                       51,
                       37,
                       "a\rHarbour\rc\rNomad\rh\r300\re\r2000\r1\r50\r",
                       {{layout::kPortNameLength.offset, WrittenName("Harbour")},
                        {layout::kShipNameLength.offset, WrittenName("Nomad")},
                        {layout::kProduction[0].offset, Int16Bytes(300)},
                        {layout::kOnHand[0].offset, Int16Bytes(2000)}}},
        // Port 279's record is cut after the first character of the ship's name: the name's
        // write stores that one byte and comes back short. Its length byte, written before,
        // stays.
        FullMediumCase{"ShortAtTheEnd",
                       279,
                       44,
                       "a\rHarbour\rc\rNomad\r",
                       {{layout::kPortNameLength.offset, WrittenName("Harbour")},
                        {layout::kShipNameLength.offset, {5, 'N'}}}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// ---------------------------------------------------------------------------------------------
// The file-size limit (ulimit -f): a write past it fails as a full medium does, with 61, and
// does not end the run by a signal.

struct FileSizeLimitCase {
  const char* name;
  std::size_t limit; // bytes
  const char* script;
  std::vector<StoredField> stored;
};

void PrintTo(const FileSizeLimitCase& limit, std::ostream* os) {
  *os << limit.name;
}

class FaultsFileSizeLimitTest : public FaultsTest,
                                public ::testing::WithParamInterface<FileSizeLimitCase> {};

TEST_P(FaultsFileSizeLimitTest, Raises61AndKeepsTheFieldsBefore) {
  const FileSizeLimitCase& limit = GetParam();
  const DataFileBuilder file = DataFileBuilder().SetPort(kPort, SomePort());
  WriteDataFile(file);
  PtyProgram program = Dockward();
  program.limits = {{RLIMIT_FSIZE, limit.limit}};
  const FaultRun run = Run(program, limit.script);

  EXPECT_EQ(run.status, kDiskFull) << run.output;
  EXPECT_TRUE(EndsWithErrorLevel(run.output, kDiskFull));
  Bytes expected = file.Build();
  for (const StoredField& field : limit.stored) {
    Store(expected, layout::PortBase(kPort) + field.offset, field.bytes);
  }
  EXPECT_EQ(DiffRanges(expected, ReadFileBytes(DataFilePath())), std::vector<std::size_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Limits, FaultsFileSizeLimitTest,
    ::testing::Values(
        // ulimit -f 100: the whole record lies beyond the limit.
        FileSizeLimitCase{"BelowTheRecord", std::size_t{100} * 1024, "e\r0\rq\r", {}},
        // The limit is where the organics on hand begin: the fuel ore before them is written.
        FileSizeLimitCase{"BetweenTwoFields",
                          FieldPosition(layout::kOnHand[1]) - 1,
                          "e\r5\rf\r5\rq\r",
                          {{layout::kOnHand[0].offset, Int16Bytes(5)}}},
        // The limit cuts the port's name after three characters: the write stores those and
        // comes back short.
        FileSizeLimitCase{"InsideAName",
                          FieldPosition(layout::kPortName) - 1 + 3,
                          "a\rHarbour\rq\r",
                          {{layout::kPortNameLength.offset, {7, 'H', 'a', 'r'}}}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// ---------------------------------------------------------------------------------------------
// Access the file's modes refuse.

// The run of "e\r400\r" on SomePort's record opened for reading only: the record is shown, and
// the edit's write raises 75.
void ExpectShownThenRefused(const FaultRun& run) {
  EXPECT_EQ(run.status, kPathFileAccess) << run.output;
  const std::string first = RecordScreenOfPass(run.output, 1);
  EXPECT_TRUE(Contains(first, "[A] PortName : " + NameAsShown("Alpha") + "\r\n")) << run.output;
  EXPECT_TRUE(Contains(first, "[E] Ore On Hand : 100 \r\n")) << run.output;
  EXPECT_TRUE(EndsWithErrorLevel(run.output, kPathFileAccess));
}

TEST_F(FaultsTest, AReadOnlyFileIsShownAndTheFirstEditRaises75LeavingItUnchanged) {
  if (!RunUnprivileged()) {
    GTEST_SKIP() << "running as root and unable to drop privileges";
  }
  WriteDataFile(DataFileBuilder().SetPort(kPort, SomePort()));
  ASSERT_EQ(chmod(DataFilePath().c_str(), 0444), 0);
  const Bytes before = ReadFileBytes(DataFilePath());

  ExpectShownThenRefused(RunScript("e\r400\r"));
  EXPECT_EQ(DiffRanges(before, ReadFileBytes(DataFilePath())), std::vector<std::size_t>{});
}

// A write-protected medium refuses root too: the file opens for reading only.
TEST_F(FaultsTest, OnAReadOnlyFileSystemTheFileIsShownAndTheFirstEditRaises75) {
  const std::string mount_point = dir_.File("fs");
  const auto file_system = SmallFileSystem::Mount(mount_point, "1m");
  if (!file_system) {
    GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  }
  const DataFileBuilder file = DataFileBuilder().SetPort(kPort, SomePort());
  file.WriteTo(mount_point + "/cxdata.dat");
  ASSERT_NO_FATAL_FAILURE(file_system->MakeReadOnly());
  PtyProgram program = Dockward();
  program.working_directory = mount_point;

  ExpectShownThenRefused(Run(program, "e\r400\r"));
  EXPECT_EQ(DiffRanges(file.Build(), ReadFileBytes(mount_point + "/cxdata.dat")),
            std::vector<std::size_t>{});
}

// A file that opens but can't be read fails at the load's first read, before the screen.
TEST_F(FaultsTest, AWriteOnlyFileRaises75BeforeTheScreenIsShown) {
  if (!RunUnprivileged()) {
    GTEST_SKIP() << "running as root and unable to drop privileges";
  }
  WriteDataFile(DataFileBuilder().SetPort(kPort, SomePort()));
  ASSERT_EQ(chmod(DataFilePath().c_str(), 0222), 0);
  const Bytes before = ReadFileBytes(DataFilePath());

  const FaultRun run = RunScript("e\r400\rq\r");

  EXPECT_EQ(run.status, kPathFileAccess) << run.output;
  EXPECT_EQ(run.output.rfind("Errorlevel 75 occurred at ", 0), 0U) << run.output;
  EXPECT_TRUE(EndsWithErrorLevel(run.output, kPathFileAccess));
  EXPECT_EQ(DiffRanges(before, ReadFileBytes(DataFilePath())), std::vector<std::size_t>{});
}

TEST_F(FaultsTest, ADirectoryNamedCxdataDatRaises75BeforeTheScreenIsShown) {
  std::filesystem::create_directory(DataFilePath());

  const FaultRun run = RunScript("e\r400\rq\r");

  EXPECT_EQ(run.status, kPathFileAccess) << run.output;
  EXPECT_EQ(run.output.rfind("Errorlevel 75 occurred at ", 0), 0U) << run.output;
  EXPECT_TRUE(EndsWithErrorLevel(run.output, kPathFileAccess));
  EXPECT_EQ(DirectoryListing(dir_.Path()), std::vector<std::string>{"cxdata.dat/"});
  EXPECT_TRUE(std::filesystem::is_empty(DataFilePath()));
}

// ---------------------------------------------------------------------------------------------
// Files of odd sizes.

// The 20 bytes of a name field that follow its length byte, as the program writes them.
Bytes NameCharacters(std::string_view name) {
  const Bytes field = WrittenName(name);
  return Bytes(field.begin() + 1, field.end());
}

struct GrowingEdit {
  const char* script;
  layout::Stretch last_field; // the field the edit writes last
  Bytes stored;               // what that field holds afterwards
};

void PrintTo(const GrowingEdit& edit, std::ostream* os) {
  *os << ::testing::PrintToString(edit.script);
}

class FaultsEmptyFileTest : public FaultsTest, public ::testing::WithParamInterface<GrowingEdit> {};

// An empty file reads as a record of zeros; a write beyond its end makes the file end with the
// field written.
TEST_P(FaultsEmptyFileTest, ShowsZerosAndAnEditMakesTheFileEndWithItsField) {
  WriteFileBytes(DataFilePath(), {});
  const FaultRun run = RunScript(std::string(GetParam().script) + "q\r");

  EXPECT_EQ(run.status, 0) << run.output;
  const std::string first = RecordScreenOfPass(run.output, 1);
  EXPECT_TRUE(Contains(first, "[A] PortName : " + NameAsShown("") + "\r\n")) << first;
  EXPECT_TRUE(Contains(first, "[B] Class : 7 \r\n")) << first;
  EXPECT_TRUE(Contains(first, "[D] Last Robbed By : Nobody\r\n")) << first;
  EXPECT_TRUE(Contains(first, "[J] Equ Production/Day : 0 \r\n")) << first;

  const Bytes after = ReadFileBytes(DataFilePath());
  const std::size_t position = FieldPosition(GetParam().last_field);
  ASSERT_EQ(after.size(), position + GetParam().last_field.width - 1);
  EXPECT_EQ(Bytes(after.end() - static_cast<std::ptrdiff_t>(GetParam().stored.size()), after.end()),
            GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, FaultsEmptyFileTest,
    ::testing::Values(GrowingEdit{"d\r7\r", layout::kRobber, Int16Bytes(7)},
                      GrowingEdit{"a\rNew\r", layout::kPortName, NameCharacters("New")},
                      GrowingEdit{"e\r0\r", layout::kOnHand[0], Int16Bytes(0)}),
    [](const auto& case_info) {
      return "Edit" + NameFromWords(std::string_view(case_info.param.script, 1));
    });

TEST_F(FaultsTest, ASparseFileLargerThan4GiBIsEditedInPlace) {
  constexpr off_t kLargeSize = off_t{5} << 30;
  const DataFileBuilder file = DataFileBuilder().SetPort(kPort, SomePort());
  WriteDataFile(file);
  ASSERT_EQ(truncate(DataFilePath().c_str(), kLargeSize), 0);

  const FaultRun run = RunScript("e\r400\rq\r");

  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Contains(RecordScreenOfPass(run.output, 1), "[A] PortName : Alpha")) << run.output;
  EXPECT_TRUE(Contains(RecordScreenOfPass(run.output, 2), "[E] Ore On Hand : 400 \r\n"));
  EXPECT_EQ(std::filesystem::file_size(DataFilePath()), static_cast<std::uintmax_t>(kLargeSize));
  Bytes start(layout::kFullFileSize);
  const int fd = open(DataFilePath().c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pread(fd, start.data(), start.size(), 0), static_cast<ssize_t>(start.size()));
  close(fd);
  EXPECT_EQ(DiffRanges(file.Build(), start), PortFieldPositions(kPort, {layout::kOnHand[0]}));
  EXPECT_EQ(Int16At(start, FieldPosition(layout::kOnHand[0])), 400);
}

// ---------------------------------------------------------------------------------------------
// No data file: the message, exit status 53, and the directory as it was.

struct MissingFileCase {
  std::vector<std::string> arguments;
  bool dangling_link; // cxdata.dat is a link to a file that doesn't exist
};

void PrintTo(const MissingFileCase& missing, std::ostream* os) {
  *os << "arguments " << ::testing::PrintToString(missing.arguments)
      << (missing.dangling_link ? ", cxdata.dat a dangling link" : "");
}

class FaultsMissingFileTest : public FaultsTest,
                              public ::testing::WithParamInterface<MissingFileCase> {};

TEST_P(FaultsMissingFileTest, Gives53AndCreatesNothing) {
  WriteFileBytes(dir_.File("CXDATA.BAK"), {1, 2, 3});
  WriteFileBytes(dir_.File("cxdata.da"), {4});
  std::filesystem::create_directory(dir_.File("cxdata"));
  if (GetParam().dangling_link) {
    std::filesystem::create_symlink("gone.dat", DataFilePath());
  }
  const std::vector<std::string> before = DirectoryListing(dir_.Path());

  const FaultRun run = RunScript("e\r400\rq\r", GetParam().arguments);

  EXPECT_EQ(run.status, kFileNotFound) << run.output;
  EXPECT_EQ(run.output,
            "The CXDATA.DAT file was not found in the current directory. This file is\r\n"
            "abosolutely ESSENTIAL to the operation of this program; you must run this \r\n"
            "from your Corvanox directory.\r\n");
  EXPECT_EQ(DirectoryListing(dir_.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, FaultsMissingFileTest,
    ::testing::Values(MissingFileCase{{"5"}, false}, MissingFileCase{{}, false},
                      MissingFileCase{{"abc"}, false}, MissingFileCase{{"40000"}, false},
                      MissingFileCase{{"5"}, true}, MissingFileCase{{"401"}, true}),
    [](const auto& case_info) {
      return NameFromArguments(case_info.param.arguments) +
             (case_info.param.dangling_link ? "DanglingLink" : "");
    });

// ---------------------------------------------------------------------------------------------
// The name in another case.

class FaultsNameCaseTest : public FaultsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FaultsNameCaseTest, TheFileIsFoundAndEditedInPlace) {
  const std::string name = GetParam();
  const DataFileBuilder file = DataFileBuilder().SetPort(kPort, SomePort());
  file.WriteTo(dir_.File(name));
  const std::vector<std::string> before = DirectoryListing(dir_.Path());

  const FaultRun run = RunScript("e\r400\rq\r");

  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Contains(RecordScreenOfPass(run.output, 2), "[E] Ore On Hand : 400 \r\n"))
      << run.output;
  EXPECT_EQ(DirectoryListing(dir_.Path()), before);
  EXPECT_EQ(DiffRanges(file.Build(), ReadFileBytes(dir_.File(name))),
            PortFieldPositions(kPort, {layout::kOnHand[0]}));
}

INSTANTIATE_TEST_SUITE_P(Names, FaultsNameCaseTest, ::testing::Values("CXDATA.DAT", "CxData.Dat"),
                         [](const auto& case_info) { return NameFromWords(case_info.param); });

} // namespace
} // namespace dockward::test::faults
