#include "datafile/fields.h"
#include "datafile/layout.h"
#include "datafile_builder/file_bytes.h"
#include "services/file/data_file.h"
#include "support/temp_dir.h"
#include "support/test_file_system.h"
#include "support/working_directory.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace dockward {
namespace {

// An integer field of each width the accessors take, at an odd offset, with what it holds and
// the bytes that hold it: a one-byte field 0 to 255, a two-byte field least significant byte
// first.
struct WidthCase {
  IntegerSpot spot;
  std::int16_t value;
  std::vector<std::uint8_t> stored;
};

std::vector<WidthCase> WidthCases() {
  return {
      {{5, 1}, 50, {50}},
      {{5, 1}, 0, {0}},
      {{5, 1}, 255, {255}},
      {{5, 2}, 258, {2, 1}},
      {{5, 2}, -15340, {0x14, 0xC4}},
      {{5, 2}, -32768, {0x00, 0x80}},
  };
}

constexpr std::uint8_t kFiller = 0xA5;

// What a record of filler holds after the case's value went into its field.
std::vector<std::uint8_t> RecordWith(const WidthCase& c, std::size_t size) {
  std::vector<std::uint8_t> expected(size, kFiller);
  std::copy(c.stored.begin(), c.stored.end(),
            expected.begin() + static_cast<std::ptrdiff_t>(c.spot.offset));
  return expected;
}

TEST(IntegerFieldTest, EachWidthGoesIntoARecordsBytesAndBackWithoutTouchingItsNeighbours) {
  for (const WidthCase& c : WidthCases()) {
    SCOPED_TRACE(::testing::Message() << "width " << c.spot.width << " value " << c.value);
    std::vector<std::uint8_t> record(12, kFiller);
    SetIntegerIn(record, c.spot, c.value);
    EXPECT_EQ(record, RecordWith(c, record.size()));
    EXPECT_EQ(IntegerIn(record, c.spot), c.value);
  }
}

TEST(IntegerFieldTest, EachWidthGoesIntoTheDataFileAndBackInOneTransferOfItsWidth) {
  test::TempDir dir;
  test::WorkingDirectory cwd(dir.Path());
  test::TestFileSystem files;
  constexpr std::int32_t kBase = 101;
  for (const WidthCase& c : WidthCases()) {
    SCOPED_TRACE(::testing::Message() << "width " << c.spot.width << " value " << c.value);
    test::WriteFileBytes(dir.File("cxdata.dat"), test::Bytes(120, kFiller));
    DataFile file = OpenDataFile(files);
    files.reads.clear();
    files.writes.clear();
    PutInteger(file, kBase, c.spot, c.value);
    EXPECT_EQ(GetInteger(file, kBase, c.spot), c.value);
    CloseDataFile(file);
    const std::vector<std::uint8_t> bytes = test::ReadFileBytes(dir.File("cxdata.dat"));
    const std::vector<std::uint8_t> record(bytes.begin() + kBase - 1, bytes.end());
    EXPECT_EQ(record, RecordWith(c, record.size()));
    ASSERT_EQ(files.writes.size(), 1U);
    EXPECT_EQ(files.writes[0].width, c.spot.width);
    ASSERT_EQ(files.reads.size(), 1U);
    EXPECT_EQ(files.reads[0].width, c.spot.width);
  }
}

} // namespace
} // namespace dockward
