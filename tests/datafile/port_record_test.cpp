/*
 * Writes data files with chosen contents to a temporary directory, loads port records from them
 * and compares the record in memory with the stored bytes. In the fixture, Write puts a builder's
 * bytes on disk and opens them into file_, and Load then fills one record in two calls with a
 * counted step between. The file system below logs the reads, so their order, width and timing can
 * be checked beside the values. The log and the step count last for a whole test, and a test that
 * writes another file closes the open one first.
 */
#include "datafile/layout.h"
#include "datafile/port_class.h"
#include "datafile/port_record.h"
#include "datafile_builder/data_file_builder.h"
#include "services/file/data_file.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "support/test_file_system.h"
#include "support/working_directory.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward {

// Found by GoogleTest beside PortRecord, to name a record that differs by its fields.
void PrintTo(const PortRecord& record, std::ostream* os) {
  *os << "{name \"" << record.port_name << "\", class " << record.port_class << ", ship \""
      << record.last_ship_name << "\", robber " << record.robber << " \"" << record.robber_name
      << "\"";
  // One group for each product, in the order on hand, production, price change: 900/100/-5 is a
  // stock of 900 at a production of 100.
  for (Product product : kProducts) {
    *os << ", " << record.on_hand[IndexOf(product)] << "/" << record.production[IndexOf(product)]
        << "/" << record.price_change[IndexOf(product)];
  }
  *os << "}";
}

namespace {

namespace layout = test::layout;

// One read the load made: its 1-based position and width, and how often the load had run its
// step between its two parts, the stock and the production, by then.
struct Read {
  std::size_t position;
  std::size_t width;
  std::size_t steps;
  bool operator==(const Read&) const = default;
};

void PrintTo(const Read& read, std::ostream* os) {
  *os << "{" << read.position << ", " << read.width << ", steps " << read.steps << "}";
}

// A data file on disk, opened as the program opens it, and loads of one of its ports.
class LoadTest : public ::testing::Test {
protected:
  // OpenDataFile gets no path: the working directory held by cwd_ is what leads it to the file
  // just written. The assignment replaces file_ without closing it, so a test that loops calls
  // CloseDataFile before it comes here again.
  void Write(const test::DataFileBuilder& builder) {
    builder.WriteTo(dir_.File("cxdata.dat"));
    file_ = OpenDataFile(files_);
  }
  // Both calls fill the same record, each its own part, so neither alone gives a complete one. The
  // count rises between them: in a fixture's first load the reads up to the stock are logged with
  // 0 steps and those of the production with 1, in the second load with 1 and 2.
  PortRecord Load(std::int16_t port) {
    PortRecord record;
    LoadPortRecord(file_, port, record, LoadPart::kUpToStock);
    ++steps_;
    LoadPortRecord(file_, port, record, LoadPart::kProduction);
    return record;
  }
  // The port alone in an otherwise filled file, with the users 1, 7 and 150 named.
  PortRecord LoadPort(std::int16_t port, const test::PortFields& fields) {
    test::DataFileBuilder builder;
    builder.SetPort(port, fields)
        .SetUser(1, {{"First User"}})
        .SetUser(7, {{"Seventh User"}})
        .SetUser(150, {{"Last Named User"}});
    Write(builder);
    return Load(port);
  }
  // A test that closes file_ at the end of its loop has this as a second close of the same object,
  // so CloseDataFile must accept a file that is closed already.
  void TearDown() override { CloseDataFile(file_); }

  // Each read is logged with how often the step between stock and production had run by then.
  test::TestFileSystem LoggingReads() {
    test::TestFileSystem files;
    // The callback captures the fixture, not the local files, so it stays valid when the object is
    // returned. It takes the value of steps_ at the moment of the read.
    files.on_read = [this](const test::Transfer& read) {
      reads_.push_back({read.position, read.width, steps_});
    };
    return files;
  }

  // The order of these members matters: cwd_ is built from the path of dir_ and, as members are
  // destroyed in reverse, is gone before the directory it was built from.
  test::TempDir dir_;
  test::WorkingDirectory cwd_{dir_.Path()};
  std::size_t steps_ = 0;
  std::vector<Read> reads_;
  test::TestFileSystem files_ = LoggingReads();
  DataFile file_;
};

std::string Blanks(std::size_t count) {
  return std::string(count, ' ');
}

TEST(PortRecordBaseTest, LiesOnTheRecordGridBehindTheUserRecords) {
  // Records lie 126 bytes apart: port 400 starts at 145153 + 399 * 126 = 195427, and its last byte
  // is 125 further on, at 195552.
  EXPECT_EQ(PortRecordBase(1), 145153);
  EXPECT_EQ(PortRecordBase(2), 145279);
  EXPECT_EQ(PortRecordBase(400), 195427);
  EXPECT_EQ(PortRecordBase(400) + 125, 195552);
}

TEST_F(LoadTest, CutsTextFieldsToTheirLengthByteAndFillsWithBlanks) {
  struct Case {
    const char* name;
    test::StoredText stored;
    std::string held;
  };
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  // A stored text is its characters, its length byte and the byte that pads the field; with no
  // length given, the text's own counts. The length alone decides what is held: the padding never
  // shows, a length of 25 or 255 is held to the 20 bytes of the field, and NULs within the length
  // are kept as text. That last case needs the explicit size 4, as a plain literal would end at
  // its first NUL.
  const std::vector<Case> cases = {
      {"NUL padding", {"Abc", std::nullopt, '\0'}, "Abc" + Blanks(17)},
      {"blank padding", {"Abc", std::nullopt, ' '}, "Abc" + Blanks(17)},
      {"other padding", {"Abc", std::nullopt, 'x'}, "Abc" + Blanks(17)},
      {"length 0", {"Abc", 0, 'x'}, Blanks(20)},
      {"length 20", {twenty}, twenty},
      {"length above the width", {twenty, 25}, twenty},
      {"length 255", {twenty, 255}, twenty},
      {"NUL inside the length", {"Ab", 4, '\0'}, std::string("Ab\0\0", 4) + Blanks(16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::PortFields fields;
    fields.name = c.stored;
    fields.last_ship = c.stored;
    const PortRecord record = LoadPort(9, fields);
    EXPECT_EQ(record.port_name, c.held);
    EXPECT_EQ(record.last_ship_name, c.held);
    CloseDataFile(file_);
  }
}

TEST_F(LoadTest, CutsTheRobbersNameToItsLengthWithinForty) {
  struct Case {
    test::StoredText stored;
    std::string held;
  };
  const std::string forty(40, 'W');
  const std::vector<Case> cases = {
      {{"Blackbeard", std::nullopt, '\0'}, "Blackbeard" + Blanks(30)},
      {{"Blackbeard", 0, 'z'}, Blanks(40)},
      {{forty, 41}, forty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    test::DataFileBuilder builder;
    test::PortFields fields;
    // The number must be from 1 to 150, or the load would leave the name blank without reading the
    // user's record, and the lengths stored there would go untested.
    fields.robber = 33;
    builder.SetPort(6, fields).SetUser(33, {c.stored});
    Write(builder);
    EXPECT_EQ(Load(6).robber_name, c.held);
    CloseDataFile(file_);
  }
}

TEST_F(LoadTest, HoldsValuesAsStoredAndPriceChangesAsMagnitudes) {
  test::PortFields fields;
  fields.on_hand = {-32768, 0, 32767};
  fields.production = {-1, 3270, 150};
  fields.price_change = {-5, 0, -32768};
  fields.robber = 7;
  const PortRecord record = LoadPort(12, fields);
  EXPECT_EQ(record.on_hand, (std::array<std::int16_t, 3>{-32768, 0, 32767}));
  EXPECT_EQ(record.production, (std::array<std::int16_t, 3>{-1, 3270, 150}));
  // Only the price changes lose their sign. The magnitude of -32768 does not fit sixteen bits, so
  // that value stays as it is, while -5 becomes 5.
  EXPECT_EQ(record.price_change, (std::array<std::int16_t, 3>{5, 0, -32768}));
  EXPECT_EQ(record.robber, 7);
  EXPECT_EQ(record.robber_name, "Seventh User" + Blanks(28));
  // Fuel ore and equipment negative, -32768 among them; organics 0 counts as P.
  EXPECT_EQ(record.port_class, 2);
}

TEST_F(LoadTest, DerivesTheClassFromTheSignsOrFromThePortNumber) {
  struct Case {
    std::int16_t port;
    std::array<std::int16_t, 3> price_change;
    std::int16_t stored_class;
    std::int16_t shown_class;
  };
  // The ports 1 to 3 show class 0 and port 4 shows class 9 whatever their signs; the other ports
  // take the class from the signs, with 0 counted as positive. In each row the stored class
  // differs from the one shown, so a load that passed the stored number on would fail here.
  const std::vector<Case> cases = {
      {5, {-10, -20, -30}, 0, 8}, {5, {10, 20, 30}, 3, 7},
      {5, {0, 0, 0}, 8, 7},       {5, {-10, -20, 30}, 0, 1},
      {6, {-1, 1, -1}, 0, 2},     {7, {1, -1, -1}, 0, 3},
      {8, {1, 1, -1}, 0, 4},      {9, {1, -1, 1}, 0, 5},
      {10, {-1, 1, 1}, 0, 6},     {400, {-1, 0, -1}, 1, 2},
      {1, {-1, -1, -1}, 8, 0},    {2, {1, 1, 1}, 7, 0},
      {3, {-1, 1, 1}, 6, 0},      {4, {1, 1, 1}, 7, 9},
      {4, {-1, -1, -1}, 0, 9},    {5, {-32768, -32768, -32768}, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "port " << c.port << " signs " << c.price_change[0] << " "
                                      << c.price_change[1] << " " << c.price_change[2]);
    test::PortFields fields;
    fields.price_change = c.price_change;
    fields.stored_class = c.stored_class;
    EXPECT_EQ(LoadPort(c.port, fields).port_class, c.shown_class);
    // The sign total starts afresh: a second load of the same record agrees.
    EXPECT_EQ(Load(c.port).port_class, c.shown_class);
    CloseDataFile(file_);
  }
}

TEST(ClassTableTest, GoesBothWaysBetweenClassAndPattern) {
  struct Row {
    std::int16_t port_class;
    TradePattern negative;
    int total;
  };
  // The total adds 1 for a negative fuel ore, 2 for organics and 4 for equipment. Fuel ore and
  // equipment negative give 1 + 4 = 5, which is class 2.
  const std::vector<Row> rows = {
      {1, {true, true, false}, 3},   {2, {true, false, true}, 5},  {3, {false, true, true}, 6},
      {4, {false, false, true}, 4},  {5, {false, true, false}, 2}, {6, {true, false, false}, 1},
      {7, {false, false, false}, 0}, {8, {true, true, true}, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.port_class);
    EXPECT_EQ(ClassFromPattern(row.total), row.port_class);
    EXPECT_EQ(PatternFromClass(row.port_class), row.negative);
  }
  // This class has the same pattern as class 8, so a pattern alone cannot lead back to it.
  EXPECT_EQ(PatternFromClass(kStarDockClass), (TradePattern{true, true, true}));
}

TEST_F(LoadTest, ReadsEachFieldOnceInTheFixedOrderWithItsStepBeforeProduction) {
  test::PortFields fields;
  fields.robber = 7;
  LoadPort(5, fields);
  const std::size_t base = layout::PortBase(5);
  const std::size_t user = layout::UserBase(7);
  // The whole log is compared, so an additional read, a missing one or two in another order fails
  // the test. A text takes two reads, its length byte and then its full width. The user's two
  // reads can come only once the robber's number is known. The stock lies at 88 to 92 and the
  // production at 94 to 98, the only reads logged after the step.
  const std::vector<Read> expected = {
      {base + 0, 1, 0},   {base + 1, 20, 0},  {base + 84, 2, 0}, {base + 100, 2, 0},
      {base + 102, 2, 0}, {base + 104, 2, 0}, {base + 42, 1, 0}, {base + 43, 20, 0},
      {base + 117, 2, 0}, {user, 1, 0},       {user + 1, 40, 0}, {base + 88, 2, 0},
      {base + 90, 2, 0},  {base + 92, 2, 0},  {base + 94, 2, 1}, {base + 96, 2, 1},
      {base + 98, 2, 1},
  };
  EXPECT_EQ(reads_, expected);
  EXPECT_EQ(steps_, 1U);
}

// Only the robbers whose name the screen shows have their user-name record read, so a damaged
// number neither fails the load nor reads outside the port's record.
// The one rule that both the load and the record screen follow.
TEST(NamedUserTest, OnlyTheRobberNumbers1To150NameAUser) {
  struct Case {
    std::int16_t robber;
    bool named;
  };
  // Both ends of the range stand beside their neighbours. 300 is 256 + 44, so a check of the low
  // byte alone would take it for user 44.
  const std::vector<Case> cases = {{1, true},    {2, true},      {150, true},
                                   {0, false},   {151, false},   {-1, false},
                                   {300, false}, {32767, false}, {-32768, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsNamedUser(c.robber), c.named) << "robber " << c.robber;
  }
}

TEST_F(LoadTest, ReadsTheUserNameOnlyForRobbersOneTo150) {
  struct Case {
    std::int16_t robber;
    std::string name;
  };
  const std::vector<Case> cases = {
      {1, "First User"}, {150, "Last Named User"},
      {0, ""},           {151, ""},
      {200, ""},         {-1, ""},
      {300, ""},         {-32768, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.robber);
    test::PortFields fields;
    fields.robber = c.robber;
    // The log keeps growing over the cases; the entries from this index on belong to the present
    // one.
    const std::size_t before = reads_.size();
    const PortRecord record = LoadPort(20, fields);
    EXPECT_EQ(record.robber, c.robber);
    EXPECT_EQ(record.robber_name, c.name + Blanks(40 - c.name.size()));
    std::vector<std::size_t> outside;
    for (std::size_t i = before; i < reads_.size(); ++i) {
      const std::size_t position = reads_[i].position;
      // The port's own record runs from its base up to the base of port 21. Whatever was read
      // elsewhere must be the user's length byte and text, or nothing at all when the robber names
      // no user.
      if (position < layout::PortBase(20) || position >= layout::PortBase(21)) {
        outside.push_back(position);
      }
    }
    const std::vector<std::size_t> user_reads =
        c.name.empty()
            ? std::vector<std::size_t>{}
            : std::vector<std::size_t>{layout::UserBase(c.robber), layout::UserBase(c.robber) + 1};
    EXPECT_EQ(outside, user_reads);
    CloseDataFile(file_);
  }
}

TEST_F(LoadTest, ARecordBeyondTheEndOfAShortFileLoadsAsZeroBytes) {
  test::DataFileBuilder builder;
  // Port 5 starts at 145153 + 4 * 126 = 145657, far past the end. Zero bytes give texts of length
  // 0, robber 0 with no user to look up, and three signs that are not negative, a total of 0 and
  // so class 7.
  builder.SetSize(1000);
  Write(builder);
  const PortRecord record = Load(5);
  EXPECT_EQ(record.port_name, Blanks(20));
  EXPECT_EQ(record.last_ship_name, Blanks(20));
  EXPECT_EQ(record.robber, 0);
  EXPECT_EQ(record.robber_name, Blanks(40));
  EXPECT_EQ(record.on_hand, (std::array<std::int16_t, 3>{}));
  EXPECT_EQ(record.production, (std::array<std::int16_t, 3>{}));
  EXPECT_EQ(record.price_change, (std::array<std::int16_t, 3>{}));
  EXPECT_EQ(record.port_class, 7);
}

// The record read whole and decoded, as dockward-ports reads it, is the record the editor's
// load reads field by field; only the robber's name, in a record of its own, is left blank.
TEST_F(LoadTest, ARecordReadWholeDecodesAsTheLoadReadsIt) {
  // Each kind of field has a value that the decoding must change or cut: a length of 200 in a
  // field of 20, "Gull" cut to "Gul", and price changes with a sign. Set on port 4 as well, they
  // also check the class that comes from the port number.
  test::PortFields damaged;
  damaged.name = test::StoredText("ABCDEFGHIJKLMNOPQRST", 200, '\0');
  damaged.last_ship = test::StoredText("Gull", 3, 'x');
  damaged.on_hand = {-32768, 0, 32767};
  damaged.production = {-1, 3270, 150};
  damaged.price_change = {-5, 0, -32768};
  damaged.robber = 7;
  test::DataFileBuilder builder;
  builder.SetPort(4, damaged).SetPort(12, damaged).SetUser(7, {{"Seventh User"}});
  Write(builder);
  // Port 13 holds the builder's filler throughout.
  for (const std::int16_t port : std::vector<std::int16_t>{4, 12, 13, 400}) {
    SCOPED_TRACE(port);
    PortRecord expected = Load(port);
    // DecodePortRecord gets the bytes of the port alone and cannot know the user's name, so the
    // name is blanked here before the two records are compared.
    expected.robber_name = Blanks(40);
    PortRecord decoded;
    DecodePortRecord(port, ReadPortBytes(file_, port), decoded);
    EXPECT_EQ(decoded, expected);
    // The whole load, in one call, reads what its two parts read.
    PortRecord whole;
    LoadPortRecord(file_, port, whole);
    EXPECT_EQ(whole, Load(port));
  }
  // The name comes back without the blanks that fill robber_name up to 40.
  EXPECT_EQ(ReadUserName(file_, 7), "Seventh User");
}

} // namespace
} // namespace dockward
