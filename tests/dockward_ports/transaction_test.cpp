// The writes of dockward-ports as one: through the journal, under the lock, against the records
// as they stand then, to the file the name still gives; a failure on the way puts back what was
// written. On a file system that logs each call and fails where a test asks, with errno values:
// the POSIX builds.

#include "datafile_builder/data_file_layout.h"
#include "dockward_ports/ports_run_fixture.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace dockward::ports {
namespace {

namespace layout = test::layout;

constexpr std::string_view kJournal = "cxdata.dat-journal";

class TransactionTest : public PortsRunFixture {
protected:
  // Three fields of two ports.
  int ApplyBatch() {
    std::ofstream(dir_.File("in.jsonl"), std::ios::binary)
        << "{\"port\":5,\"fuel_ore_on_hand\":900,\"name\":\"Beta\"}\n"
           "{\"port\":7,\"organics_on_hand\":50}\n";
    return Run({"apply", "-v", "in.jsonl"});
  }
  bool JournalLeft() const { return std::filesystem::exists(dir_.File(std::string(kJournal))); }
  // Writes bytes at the 1-based position of port's field, as another program would.
  void WriteAsOtherProgram(int port, layout::Stretch field, std::int16_t value) const {
    std::fstream file(dir_.File("cxdata.dat"), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(layout::PortBase(port) + field.offset - 1));
    const char bytes[2] = {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
    file.write(bytes, 2);
  }
  // Calls change when port's record is read the second time: under the lock, after the
  // run read it first.
  void OnSecondRead(int port, const std::function<void()>& change) {
    files_.on_read = [port, change, reads = 0](const test::Transfer& transfer) mutable {
      if (transfer.position == layout::PortBase(port) && ++reads == 2) {
        change();
      }
    };
  }
};

// The journal is made and brought to the disk, with its directory, before the fields are
// written, and removed after; -v ends with the summary.
TEST_F(TransactionTest, WritesThroughAJournalThatIsGoneAfterwards) {
  ASSERT_EQ(ApplyBatch(), 0) << err_;
  EXPECT_EQ(files_.created, std::vector<std::string>{std::string(kJournal)});
  EXPECT_EQ(files_.removed, std::vector<std::string>{std::string(kJournal)});
  EXPECT_EQ(files_.created_file_flushes, 1);
  EXPECT_EQ(files_.directory_flushes, 2);
  EXPECT_EQ(files_.writes.size(), 4u);
  EXPECT_EQ(files_.locks, 1);
  EXPECT_EQ(files_.unlocks, 1);
  EXPECT_FALSE(JournalLeft());
  EXPECT_EQ(err_, "dockward-ports: apply: 2 lines, 2 ports, 3 fields written\n");
  ASSERT_EQ(Run({"set", "-v", "6", "fuel_ore_on_hand=1", "class=4"}), 0) << err_;
  EXPECT_EQ(err_, "dockward-ports: set: 2 assignments, 1 port, 1 field written\n");
}

TEST_F(TransactionTest, AJournalThatCantBeCreatedWritesNothingWith75) {
  files_.create_error = EACCES;
  EXPECT_EQ(ApplyBatch(), 75);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat-journal can't be created: Path/File access error "
                  "(error 75); nothing written\n");
  EXPECT_TRUE(files_.writes.empty());
  EXPECT_EQ(out_, "");
  EXPECT_EQ(DataFileBytes(), before_);
}

TEST_F(TransactionTest, ALockHeldElsewhereIsWaitedForAndThenGivenUpWith75) {
  files_.lock_held_elsewhere = true;
  EXPECT_EQ(ApplyBatch(), 75);
  EXPECT_EQ(err_, "dockward-ports: waiting for another dockward-ports run to finish with "
                  "cxdata.dat\n"
                  "dockward-ports: another dockward-ports run held cxdata.dat for 30 seconds; "
                  "gave up, nothing written\n");
  EXPECT_EQ(files_.locks, 2);
  EXPECT_TRUE(files_.created.empty());
  EXPECT_TRUE(files_.writes.empty());
}

// A failure at any write of the data file, and at its flush: what was written is put back,
// the status is the failure's number, and no journal stays.
TEST_F(TransactionTest, AFailureInTheMiddlePutsBackWhatWasWritten) {
  struct Case {
    int error;
    int write;
    int status;
    const char* text;
  };
  const std::vector<Case> cases = {
      {ENOSPC, 1, 61, "Disk full"}, {ENOSPC, 3, 61, "Disk full"}, {EIO, 2, 25, "Device fault"},
      {EIO, 4, 25, "Device fault"}, {EFBIG, 4, 61, "Disk full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.error) + " at write " + std::to_string(c.write));
    files_ = {};
    files_.write_error = c.error;
    files_.write_error_from = c.write;
    files_.write_error_to = c.write;
    EXPECT_EQ(ApplyBatch(), c.status);
    EXPECT_EQ(err_, "dockward-ports: cxdata.dat: " + std::string(c.text) + " (error " +
                        std::to_string(c.status) + "); nothing written\n");
    EXPECT_EQ(out_, "");
    EXPECT_EQ(DataFileBytes(), before_);
    EXPECT_FALSE(JournalLeft());
  }
  files_ = {};
  files_.flush_error = EIO;
  EXPECT_EQ(ApplyBatch(), 25);
  EXPECT_EQ(DataFileBytes(), before_);
}

// Where putting back fails too, the journal stays, and the next command of any kind finishes
// it; check counts it among its findings.
TEST_F(TransactionTest, AJournalLeftBehindIsPutBackByTheNextCommand) {
  files_.write_error = EIO;
  files_.write_error_from = 3;
  EXPECT_EQ(ApplyBatch(), 25);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat: Device fault (error 25); putting back what was "
                  "written failed too: cxdata.dat-journal stays, and the next dockward-ports "
                  "command will finish it\n");
  ASSERT_TRUE(JournalLeft());
  EXPECT_NE(DataFileBytes(), before_);
  files_ = {};
  EXPECT_EQ(Run({"check", "5-7"}), 1);
  EXPECT_EQ(err_, "dockward-ports: put back in cxdata.dat the old values that a dockward-ports "
                  "run cut short had begun to overwrite, from cxdata.dat-journal\n");
  EXPECT_NE(out_.find("1 problem found"), std::string::npos) << out_;
  EXPECT_EQ(DataFileBytes(), before_);
  EXPECT_FALSE(JournalLeft());
  EXPECT_EQ(Run({"check", "5-7"}), 0) << out_;
}

// A data file that may only be read can't take the old bytes: the journal stays.
TEST_F(TransactionTest, AJournalBesideADataFileThatCanOnlyBeReadStays) {
  files_.write_error = EIO;
  files_.write_error_from = 3;
  EXPECT_EQ(ApplyBatch(), 25);
  files_ = {};
  files_.open_errors = {EACCES, EACCES, 0};
  EXPECT_EQ(Run({"show", "5"}), 75);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat can only be read, so cxdata.dat-journal beside it "
                  "can't be put back\n");
  EXPECT_EQ(out_, "");
  EXPECT_TRUE(JournalLeft());
}

TEST_F(TransactionTest, ATornJournalAndOneOfAnotherFileAreRemovedWithoutPuttingBack) {
  test::WriteFileBytes(dir_.File(std::string(kJournal)), {'D', 'W', 'J', 'R', 'N'});
  EXPECT_EQ(Run({"show", "5"}), 0);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat-journal was torn: its run ended before it wrote "
                  "any field of cxdata.dat; removed\n");
  EXPECT_FALSE(JournalLeft());

  files_.write_error = EIO;
  files_.write_error_from = 3;
  EXPECT_EQ(ApplyBatch(), 25);
  ASSERT_TRUE(JournalLeft());
  // A copy moved over the data file: the journal's old bytes are not this file's.
  const test::Bytes half_written = DataFileBytes();
  std::filesystem::copy_file(dir_.File("cxdata.dat"), dir_.File("copy"));
  std::filesystem::rename(dir_.File("copy"), dir_.File("cxdata.dat"));
  files_ = {};
  EXPECT_EQ(Run({"show", "5"}), 0);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat-journal belongs to another file than cxdata.dat; "
                  "removed without putting anything back\n");
  EXPECT_EQ(DataFileBytes(), half_written);
  EXPECT_FALSE(JournalLeft());
}

// Another program lowers the production between the first reading and the writes: the on-hand
// amount, checked again against the record as it now stands, no longer passes.
TEST_F(TransactionTest, ARecordChangedMeanwhileIsCheckedAgainAsItStands) {
  OnSecondRead(5, [this] { WriteAsOtherProgram(5, layout::kProduction[0], 50); });
  EXPECT_EQ(ApplyBatch(), 65);
  EXPECT_NE(err_.find("dockward-ports: line 1, port 5: fuel_ore_on_hand 900 "), std::string::npos)
      << err_;
  EXPECT_NE(err_.find("dockward-ports: cxdata.dat changed while dockward-ports ran, and 1 port no "
                      "longer passes; nothing written\n"),
            std::string::npos)
      << err_;
  EXPECT_TRUE(files_.writes.empty());
  EXPECT_EQ(test::Int16At(DataFileBytes(), layout::PortBase(5) + layout::kProduction[0].offset),
            50);
}

// A change of another field meanwhile passes, and stays: only the fields the run changes are
// written.
TEST_F(TransactionTest, AChangeOfAnotherFieldMeanwhileStays) {
  OnSecondRead(5, [this] { WriteAsOtherProgram(5, layout::kProduction[0], 95); });
  ASSERT_EQ(ApplyBatch(), 0) << err_;
  const test::Bytes after = DataFileBytes();
  EXPECT_EQ(test::Int16At(after, layout::PortBase(5) + layout::kProduction[0].offset), 95);
  EXPECT_EQ(test::Int16At(after, layout::PortBase(5) + layout::kOnHand[0].offset), 900);
}

// The undo file is made under the lock, from the records as they stand then: it puts back the
// value the run overwrote, also one that another program wrote meanwhile.
TEST_F(TransactionTest, TheUndoFileHoldsTheValuesAsTheyStandUnderTheLock) {
  OnSecondRead(5, [this] { WriteAsOtherProgram(5, layout::kOnHand[0], 450); });
  std::ofstream(dir_.File("in.jsonl"), std::ios::binary)
      << "{\"port\":5,\"fuel_ore_on_hand\":900,\"name\":\"Beta\"}\n"
         "{\"port\":7,\"organics_on_hand\":50}\n";
  ASSERT_EQ(Run({"apply", "--undo", "u.jsonl", "in.jsonl"}), 0) << err_;
  std::ifstream undo(dir_.File("u.jsonl"), std::ios::binary);
  const std::string lines((std::istreambuf_iterator<char>(undo)), std::istreambuf_iterator<char>());
  EXPECT_EQ(lines, "{\"port\":5,\"name\":\"Alpha Base\",\"fuel_ore_on_hand\":450}\n"
                   "{\"port\":7,\"organics_on_hand\":600}\n");
}

TEST_F(TransactionTest, AReplacedOrRemovedDataFileGetsNothingWith75) {
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"replaced",
       [this] {
         std::filesystem::copy_file(dir_.File("cxdata.dat"), dir_.File("copy"));
         std::filesystem::rename(dir_.File("copy"), dir_.File("cxdata.dat"));
       }},
      {"removed", [this] { std::filesystem::remove(dir_.File("cxdata.dat")); }},
  };
  for (const auto& [what, change] : cases) {
    SCOPED_TRACE(what);
    test::WriteFileBytes(dir_.File("cxdata.dat"), before_);
    files_ = {};
    OnSecondRead(5, change);
    EXPECT_EQ(ApplyBatch(), 75);
    EXPECT_EQ(err_, "dockward-ports: cxdata.dat was replaced or removed while dockward-ports "
                    "ran; nothing written\n");
    EXPECT_TRUE(files_.writes.empty());
    EXPECT_FALSE(JournalLeft());
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.File("cxdata.dat")));
}

// No path ends without a message: a failure nobody foresaw is an internal error, 70.
TEST_F(TransactionTest, AnUnforeseenFailureIsAnInternalError) {
  files_.on_read = [](const test::Transfer&) { throw std::runtime_error("out of luck"); };
  EXPECT_EQ(Run({"show", "5"}), 70);
  EXPECT_EQ(err_, "dockward-ports: internal error: out of luck\n");
}

} // namespace
} // namespace dockward::ports
