#include "dockward_ports/journal.h"

#include <gtest/gtest.h>

namespace dockward::ports {
namespace {

Journal SomeJournal() {
  return {{0x1122334455667788u, 42},
          {{145745, {0xf4, 0x01}}, {195427, {5, 'A', 'l', 'p', 'h', 'a'}}}};
}

TEST(JournalTest, ReadsBackWhatItEncodes) {
  const Journal journal = SomeJournal();
  EXPECT_EQ(DecodeJournal(EncodeJournal(journal)), journal);
  const Journal empty{{1, 2}, {}};
  EXPECT_EQ(DecodeJournal(EncodeJournal(empty)), empty);
}

// A crash while the journal was written leaves it cut short, or with its end as the medium
// had it before (zeros on most): neither is taken for a journal.
TEST(JournalTest, ATornJournalIsNoJournal) {
  const std::vector<std::uint8_t> whole = EncodeJournal(SomeJournal());
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    const std::span<const std::uint8_t> cut(whole.data(), length);
    EXPECT_EQ(DecodeJournal(cut), std::nullopt);
    std::vector<std::uint8_t> zeros_after(whole.begin(), whole.begin() + static_cast<long>(length));
    zeros_after.resize(whole.size(), 0);
    EXPECT_EQ(DecodeJournal(zeros_after), std::nullopt);
  }
  for (std::size_t at = 0; at < whole.size(); ++at) {
    std::vector<std::uint8_t> changed = whole;
    changed[at] ^= 0x40;
    EXPECT_EQ(DecodeJournal(changed), std::nullopt) << at;
  }
  std::vector<std::uint8_t> longer = whole;
  longer.push_back(0);
  EXPECT_EQ(DecodeJournal(longer), std::nullopt);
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
