#include "datafile_builder/data_file_layout.h"
#include "dockward_ports/transaction/journal.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace dockward::ports {
namespace {

namespace layout = test::layout;

std::int32_t At(int port, layout::Stretch field) {
  return static_cast<std::int32_t>(layout::PortBase(port) + field.offset);
}

// Port 5's fuel ore on hand from 500 to 900 and port 9's name length from 10 to 5.
Journal SomeJournal() {
  return {{{At(5, layout::kOnHand[0]), {0xf4, 0x01}, {0x84, 0x03}},
           {At(9, layout::kPortNameLength), {10}, {5}}}};
}

void AppendLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) {
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

// The bytes of SomeJournal as every build writes and reads them, on any machine: a journal
// that one build leaves, another finishes.
std::vector<std::uint8_t> SomeJournalBytes() {
  const std::string magic = "DWJRNL02";
  std::vector<std::uint8_t> out(magic.begin(), magic.end());
  AppendLittleEndian(out, 2, 4);
  AppendLittleEndian(out, static_cast<std::uint64_t>(At(5, layout::kOnHand[0])), 4);
  AppendLittleEndian(out, 2, 4);
  out.insert(out.end(), {0xf4, 0x01, 0x84, 0x03});
  AppendLittleEndian(out, static_cast<std::uint64_t>(At(9, layout::kPortNameLength)), 4);
  AppendLittleEndian(out, 1, 4);
  out.insert(out.end(), {10, 5});
  AppendLittleEndian(out, 0x8d91636000feae6fu, 8);
  return out;
}

TEST(JournalTest, IsWrittenAndReadInOneLayoutOnEveryMachine) {
  EXPECT_EQ(EncodeJournal(SomeJournal()), SomeJournalBytes());
  const DecodedJournal decoded = DecodeJournal(SomeJournalBytes());
  EXPECT_EQ(decoded.shape, JournalShape::kWhole);
  EXPECT_EQ(decoded.journal, SomeJournal());
}

// A crash while the journal was written leaves it empty, cut short, or with its size but not
// all its bytes (zeros): its run wrote no field yet.
TEST(JournalTest, ACutShortJournalIsTorn) {
  const std::vector<std::uint8_t> whole = EncodeJournal(SomeJournal());
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    const std::span<const std::uint8_t> cut(whole.data(), length);
    EXPECT_EQ(DecodeJournal(cut).shape, JournalShape::kTorn);
    std::vector<std::uint8_t> zeros_after(cut.begin(), cut.end());
    zeros_after.resize(whole.size(), 0);
    EXPECT_EQ(DecodeJournal(zeros_after).shape, JournalShape::kTorn);
  }
  EXPECT_EQ(DecodeJournal(std::vector<std::uint8_t>(4096, 0)).shape, JournalShape::kTorn);
}

// A write of the journal that reached the disk without its beginning leaves zeros where the
// magic word was, and the rest of the journal after them.
TEST(JournalTest, AJournalThatLostItsFirstBytesIsTorn) {
  const std::vector<std::uint8_t> whole = EncodeJournal(SomeJournal());
  for (std::size_t lost = 1; lost < whole.size(); ++lost) {
    SCOPED_TRACE(lost);
    std::vector<std::uint8_t> torn = whole;
    std::fill_n(torn.begin(), lost, std::uint8_t{0});
    EXPECT_EQ(DecodeJournal(torn).shape, JournalShape::kTorn);
  }
}

// What no run of this program can have written is no journal: another magic word, a changed
// byte, anything after its end, a text file.
TEST(JournalTest, OtherBytesAreNoJournal) {
  const std::vector<std::uint8_t> whole = EncodeJournal(SomeJournal());
  for (std::size_t at = 0; at < whole.size(); ++at) {
    std::vector<std::uint8_t> changed = whole;
    changed[at] ^= 0x41;
    EXPECT_NE(DecodeJournal(changed).shape, JournalShape::kWhole) << at;
  }
  std::vector<std::uint8_t> old_magic = whole;
  old_magic[7] = '1';
  EXPECT_EQ(DecodeJournal(old_magic).shape, JournalShape::kNotAJournal);
  for (const std::uint8_t after : {std::uint8_t{0}, std::uint8_t{1}}) {
    std::vector<std::uint8_t> longer = whole;
    longer.push_back(after);
    EXPECT_EQ(DecodeJournal(longer).shape, JournalShape::kNotAJournal) << int{after};
  }
  const std::string text = "shopping list\n";
  EXPECT_EQ(DecodeJournal(std::vector<std::uint8_t>(text.begin(), text.end())).shape,
            JournalShape::kNotAJournal);
}

// Each entry must be a field that a rule writes, at its place and width in a port record, in
// rising order: a journal with any other entry, however well its checksum matches, is none of
// this program's, and no recovery writes where no run could have.
TEST(JournalTest, AnEntryOutsideTheWrittenFieldsIsNoJournal) {
  struct Case {
    const char* what;
    std::int32_t position;
    std::size_t width;
  };
  const std::vector<Case> cases = {
      {"position 0", 0, 2},
      {"the header", 1, 2},
      {"the header, wide", 1, 145152},
      {"the largest position", 2147483647, 2},
      {"before the first port", At(1, layout::kPortNameLength) - 1, 1},
      {"a port's unused bytes", At(5, layout::kPortUnused[0]), 2},
      {"a field's middle", At(5, layout::kOnHand[0]) + 1, 2},
      {"a field's wrong width", At(5, layout::kOnHand[0]), 4},
      {"after port 400", At(401, layout::kOnHand[0]), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Journal journal{{{c.position, std::vector<std::uint8_t>(c.width, 1),
                            std::vector<std::uint8_t>(c.width, 2)}}};
    EXPECT_EQ(DecodeJournal(EncodeJournal(journal)).shape, JournalShape::kNotAJournal);
  }
  Journal out_of_order = SomeJournal();
  std::swap(out_of_order.entries[0], out_of_order.entries[1]);
  EXPECT_EQ(DecodeJournal(EncodeJournal(out_of_order)).shape, JournalShape::kNotAJournal);
  Journal twice = SomeJournal();
  twice.entries[1] = twice.entries[0];
  EXPECT_EQ(DecodeJournal(EncodeJournal(twice)).shape, JournalShape::kNotAJournal);
}

TEST(JournalTest, NamesTheFieldOfAnEntry) {
  EXPECT_EQ(WrittenFieldName(At(5, layout::kOnHand[0]), 2), "port 5 fuel_ore_on_hand");
  EXPECT_EQ(WrittenFieldName(At(400, layout::kPortName), 20), "port 400 name");
  EXPECT_EQ(WrittenFieldName(At(9, layout::kPortNameLength), 1), "port 9 name length");
  EXPECT_EQ(WrittenFieldName(At(1, layout::kPriceChange[2]), 2), "port 1 equipment_price_change");
  EXPECT_EQ(WrittenFieldName(At(2, layout::kStoredClass), 2), "port 2 class");
  EXPECT_EQ(WrittenFieldName(At(2, layout::kRobber), 2), "port 2 last_robber");
  EXPECT_EQ(WrittenFieldName(1, 2), std::nullopt);
}

// Through a symlink, after the file the link reaches.
TEST(JournalTest, IsNamedAfterTheDataFileAsItIsSpelt) {
  DataFile file;
  file.name = "CXDATA.DAT";
  file.resolved_name = "CXDATA.DAT";
  EXPECT_EQ(JournalName(file), "CXDATA.DAT-journal");
  file.name = "cxdata.dat";
  file.resolved_name = "/srv/real/CxData.dat";
  EXPECT_EQ(JournalName(file), "/srv/real/CxData.dat-journal");
}

} // namespace
} // namespace dockward::ports
