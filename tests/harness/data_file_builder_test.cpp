// The data file builder itself: if it put a field in the wrong place, every test, fuzzer and
// sample file built with it would agree with the same mistake in the program.

#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/data_file_layout.h"
#include "datafile_builder/file_bytes.h"
#include "support/temp_dir.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace dockward::test {
namespace {

// Positions here are written out as numbers on purpose.

TEST(DataFileBuilderTest, PortRecordsLieOnTheGridOf126ByteRecords) {
  for (int port : {1, 2, 200, 400}) {
    const std::size_t p = static_cast<std::size_t>(port);
    // Both formulas describe the same grid: 1152 records of 126 bytes come before port 1, and 1152
    // * 126 + 1 is 145153. Positions count from 1, not 0.
    EXPECT_EQ(layout::PortBase(port), (p - 1) * 126 + 145153) << port;
    EXPECT_EQ(layout::PortBase(port), (1151 + p) * 126 + 1) << port;
  }
  EXPECT_EQ(layout::PortBase(400), 195427U);
  EXPECT_EQ(layout::UserBase(7), 883U);
  // Port 400 starts at 195427 and takes 126 bytes, so its last byte, 195552, is also the last of
  // the file.
  EXPECT_EQ(DataFileBuilder().Build().size(), 195552U);
}

TEST(DataFileBuilderTest, PutsEachFieldAtItsPosition) {
  PortFields port;
  port.name = "Abc";
  // The length byte 30 disagrees with the four letters of the text, and the rest is filled with
  // zeros, so the test shows that the length is written as given and not taken from the text.
  port.last_ship = {"Ship", 30, '\0'};
  port.stored_class = 7;
  port.on_hand = {100, -2, 32767};
  port.production = {1, 2, 3};
  port.price_change = {-10, 25, -32768};
  port.robber = 300;
  const Bytes bytes = DataFileBuilder().SetPort(5, port).SetUser(7, {"Blackbeard"}).Build();

  const std::size_t base = 145657; // port 5
  // Positions start at 1 but the vector's index starts at 0. So bytes[base] in the string
  // comparisons is position base + 1, the first character after the length byte.
  auto at = [&](std::size_t position) { return bytes[position - 1]; };
  EXPECT_EQ(at(base), 3);
  EXPECT_EQ(std::string(&bytes[base], &bytes[base + 3]), "Abc");
  // The name field holds 20 characters, and a shorter name is filled up with blanks.
  for (std::size_t position = base + 4; position <= base + 20; ++position) {
    EXPECT_EQ(at(position), ' ') << position;
  }
  EXPECT_EQ(at(base + 42), 30);
  EXPECT_EQ(std::string(&bytes[base + 42], &bytes[base + 46]), "Ship");
  EXPECT_EQ(at(base + 47), 0);
  EXPECT_EQ(at(base + 62), 0);
  EXPECT_EQ(at(base + 84), 7);
  EXPECT_EQ(at(base + 85), 0);
  // Numbers are stored low byte first in two's complement: -2 is FFFE in hexadecimal, so FE comes
  // before FF. In the same way -32768 ends in 00 80, and 300, which is 012C, gives 2C 01.
  EXPECT_EQ(at(base + 90), 0xFE);
  EXPECT_EQ(at(base + 91), 0xFF);
  EXPECT_EQ(Int16At(bytes, base + 88), 100);
  EXPECT_EQ(Int16At(bytes, base + 92), 32767);
  EXPECT_EQ(Int16At(bytes, base + 98), 3);
  EXPECT_EQ(Int16At(bytes, base + 100), -10);
  EXPECT_EQ(at(base + 104), 0x00);
  EXPECT_EQ(at(base + 105), 0x80);
  EXPECT_EQ(at(base + 117), 0x2C);
  EXPECT_EQ(at(base + 118), 0x01);

  const std::size_t user = 883; // user 7
  EXPECT_EQ(at(user), 10);
  EXPECT_EQ(std::string(&bytes[user], &bytes[user + 10]), "Blackbeard");
  // The user's name takes 40 characters after its length byte, so this is its last one, filled
  // with a blank.
  EXPECT_EQ(at(user + 40), ' ');
}

TEST(DataFileBuilderTest, LeavesANonZeroPatternWhereverNothingIsSet) {
  const Bytes bytes = DataFileBuilder().SetPort(5, PortFields{}).Build();
  const std::size_t base = 145657;
  // Each pair is an offset in the record and a width. The first covers offsets 21 to 41, between
  // the port name and the ship's length byte, and the last runs from 119 to the record's end at
  // 125.
  const std::array<std::pair<std::size_t, std::size_t>, 5> unused{
      {{21, 21}, {63, 21}, {86, 2}, {106, 11}, {119, 7}}};
  for (const auto& [offset, width] : unused) {
    for (std::size_t position = base + offset; position < base + offset + width; ++position) {
      EXPECT_EQ(bytes[position - 1], FillerByte(position)) << position;
    }
  }
  for (std::size_t position = 1; position <= bytes.size(); ++position) {
    if (position < base || position > base + 125) {
      // An ASSERT stops at the first wrong byte. Nearly the whole file is checked here, and a
      // fault in the filler could otherwise print a message for each position.
      ASSERT_NE(bytes[position - 1], 0) << position;
    }
  }
  // If neighbouring filler bytes were equal, data shifted by one position could go unnoticed.
  EXPECT_NE(FillerByte(1), FillerByte(2));
}

TEST(DataFileBuilderTest, LaysItsRecordsOverOtherBytesAndLeavesTheRest) {
  PortFields port;
  port.name = "Abc";
  port.robber = 7;
  DataFileBuilder builder;
  builder.SetPort(5, port).SetUser(7, {"Blackbeard"});
  // The laid bytes are found by comparing with this background, so a field byte that was itself
  // 0xAA would be missing from the result. The values chosen above avoid that.
  const Bytes background(195552, 0xAA);
  Bytes bytes = background;
  builder.LayOver(bytes);

  std::vector<std::size_t> laid = PortFieldPositions(
      5,
      {layout::kPortNameLength, layout::kPortName, layout::kShipNameLength, layout::kShipName,
       layout::kStoredClass, layout::kOnHand[0], layout::kOnHand[1], layout::kOnHand[2],
       layout::kProduction[0], layout::kProduction[1], layout::kProduction[2],
       layout::kPriceChange[0], layout::kPriceChange[1], layout::kPriceChange[2], layout::kRobber});
  const std::vector<std::size_t> user_name = PositionsOf(883, 41);
  // DiffRanges lists positions in rising order, and the user's record lies before the ports, so
  // its 41 positions go to the front.
  laid.insert(laid.begin(), user_name.begin(), user_name.end());
  ASSERT_EQ(DiffRanges(background, bytes), laid);
  const Bytes built = builder.Build();
  for (std::size_t position : laid) {
    EXPECT_EQ(bytes[position - 1], built[position - 1]) << position;
  }
}

TEST(DataFileBuilderTest, CutsAShortFileAndRejectsAnOverlongText) {
  PortFields port;
  port.name = "Cut";
  port.robber = 2;
  // The file ends 100 bytes into port 1's record, while the robber's number starts at offset 117.
  // The builder has to leave out what lies past the end and still write the name at the start.
  const Bytes bytes = DataFileBuilder().SetPort(1, port).SetSize(145153 + 100).Build();
  ASSERT_EQ(bytes.size(), 145253U);
  EXPECT_EQ(bytes[145153 - 1], 3);

  port.name = std::string(21, 'x');
  EXPECT_THROW(DataFileBuilder().SetPort(1, port).Build(), std::invalid_argument);
}

TEST(DataFileBuilderTest, DiffRangesNamesEveryChangedPosition) {
  // A position that only one of the two files has counts as changed, so files of different lengths
  // never compare equal.
  EXPECT_EQ(DiffRanges({1, 2, 3}, {1, 9, 3, 4}), (std::vector<std::size_t>{2, 4}));
  EXPECT_EQ(DiffRanges({1, 2, 3}, {1}), (std::vector<std::size_t>{2, 3}));
  EXPECT_TRUE(DiffRanges({5, 6}, {5, 6}).empty());

  PortFields before;
  PortFields after;
  // Both values differ from the default in each of their two bytes. That matters because
  // PortFieldPositions names whole fields, while DiffRanges names only the bytes that differ.
  after.on_hand[1] = 1234;
  after.price_change[2] = -5;
  EXPECT_EQ(DiffRanges(DataFileBuilder().SetPort(9, before).Build(),
                       DataFileBuilder().SetPort(9, after).Build()),
            PortFieldPositions(9, {layout::kOnHand[1], layout::kPriceChange[2]}));
}

TEST(DataFileBuilderTest, FilesRoundTripInATempDirThatIsRemovedAfterwards) {
  // The path is kept outside the block so that it can still be checked once TempDir has been
  // destroyed.
  std::string path;
  {
    TempDir dir;
    path = dir.Path();
    DataFileBuilder().SetSize(300).WriteTo(dir.File("cxdata.dat"));
    EXPECT_EQ(ReadFileBytes(dir.File("cxdata.dat")), DataFileBuilder().SetSize(300).Build());
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace dockward::test
