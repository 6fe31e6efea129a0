// The writes of dockward-ports as one: through the journal, under the lock, against the records
// as they stand then, to the file the name still gives; a failure on the way puts back what was
// written. On a file system that logs each call and fails where a test asks, with errno values:
// the POSIX builds.

#include "datafile_builder/data_file_layout.h"
#include "dockward_ports/ports_run_fixture.h"
#include "dockward_ports/transaction/journal.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace dockward::ports {
namespace {

namespace layout = test::layout;

constexpr std::string_view kJournal = "cxdata.dat-journal";

class TransactionTest : public PortsRunFixture {
protected:
  // Three fields of two ports.
  int ApplyBatch(std::vector<const char*> options = {}) {
    std::ofstream(dir_.File("in.jsonl"), std::ios::binary)
        << "{\"port\":5,\"fuel_ore_on_hand\":900,\"name\":\"Beta\"}\n"
           "{\"port\":7,\"organics_on_hand\":50}\n";
    std::vector<const char*> arguments = {"apply", "-v", "in.jsonl"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return Run(arguments);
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
  EXPECT_EQ(files_.lock_waits, (std::vector<int>{1000, 29000}));
  EXPECT_TRUE(files_.created.empty());
  EXPECT_TRUE(files_.writes.empty());
}

// A lock that the system fails to take is no lock held elsewhere: its failure ends the run at
// once, without waiting.
TEST_F(TransactionTest, AFailedLockCallEndsTheRunAtOnce) {
  files_.lock_error = ENOLCK;
  EXPECT_EQ(ApplyBatch(), 70);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat can't be locked: Permission denied (error 70)\n");
  EXPECT_EQ(files_.locks, 1);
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

// The journal names no device: after a reboot that mounts the disk under another device
// number, the next command still finishes it.
TEST_F(TransactionTest, AJournalIsFinishedUnderAnotherDeviceNumber) {
  files_.write_error = EIO;
  files_.write_error_from = 3;
  EXPECT_EQ(ApplyBatch(), 25);
  ASSERT_TRUE(JournalLeft());
  files_ = {};
  files_.volume_shift = 7;
  EXPECT_EQ(Run({"show", "5"}), 0);
  EXPECT_EQ(err_, "dockward-ports: put back in cxdata.dat the old values that a dockward-ports "
                  "run cut short had begun to overwrite, from cxdata.dat-journal\n");
  EXPECT_EQ(DataFileBytes(), before_);
  EXPECT_FALSE(JournalLeft());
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

// A journal is known by what it holds: each field with its old and new bytes. A field holding
// old or new bytes in any mix (a write cut short) is put back, one holding the old needs
// nothing, one holding neither was written by another program since and is left, named. Nothing
// in it names the device or the file, so a disk mounted again, or the other machine's build,
// finishes it.
TEST_F(TransactionTest, RecoveryPutsBackWhatTheRunWroteAndLeavesWhatAnotherProgramWrote) {
  const auto on_hand = static_cast<std::int32_t>(layout::PortBase(5) + layout::kOnHand[0].offset);
  const auto robber = static_cast<std::int32_t>(layout::PortBase(7) + layout::kRobber.offset);
  // Port 5's on hand from 500 (f4 01) to 900 (84 03); port 7's robber from 0 to 9.
  const Journal journal{{{on_hand, {0xf4, 0x01}, {0x84, 0x03}}, {robber, {0, 0}, {9, 0}}}};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> on_hand_held;
    std::vector<std::uint8_t> robber_held;
    std::int16_t on_hand_after;
    std::int16_t robber_after;
    std::string notes;
  };
  const std::string put_back = "dockward-ports: put back in cxdata.dat the old values that a "
                               "dockward-ports run cut short had begun to overwrite, from "
                               "cxdata.dat-journal\n";
  const std::string left_on_hand = "dockward-ports: cxdata.dat-journal: port 5 fuel_ore_on_hand "
                                   "holds what another program wrote since; left as it is\n";
  const std::string left_robber = "dockward-ports: cxdata.dat-journal: port 7 last_robber holds "
                                  "what another program wrote since; left as it is\n";
  const std::vector<Case> cases = {
      {"both new", {0x84, 0x03}, {9, 0}, 500, 0, put_back},
      {"one torn, one old", {0x84, 0x01}, {0, 0}, 500, 0, put_back},
      {"one new, one another's", {0x84, 0x03}, {7, 0}, 500, 7, left_robber + put_back},
      {"both old",
       {0xf4, 0x01},
       {0, 0},
       500,
       0,
       "dockward-ports: cxdata.dat-journal: its run was cut short before its writes reached "
       "cxdata.dat; removed\n"},
      {"both another's",
       {0x10, 0x27},
       {3, 0},
       10000,
       3,
       left_on_hand + left_robber +
           "dockward-ports: cxdata.dat-journal: no field of cxdata.dat holds what its run found "
           "or wrote; nothing put back, removed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::Bytes held = before_;
    std::copy(c.on_hand_held.begin(), c.on_hand_held.end(), held.begin() + on_hand - 1);
    std::copy(c.robber_held.begin(), c.robber_held.end(), held.begin() + robber - 1);
    test::WriteFileBytes(dir_.File("cxdata.dat"), held);
    test::WriteFileBytes(dir_.File(std::string(kJournal)), EncodeJournal(journal));
    EXPECT_EQ(Run({"show", "5"}), 0);
    EXPECT_EQ(err_, c.notes);
    EXPECT_FALSE(JournalLeft());
    const test::Bytes after = DataFileBytes();
    EXPECT_EQ(test::Int16At(after, static_cast<std::size_t>(on_hand)), c.on_hand_after);
    EXPECT_EQ(test::Int16At(after, static_cast<std::size_t>(robber)), c.robber_after);
  }
}

// What stands at the journal's name and is no journal of this program is left as it is, and
// followed nowhere: show reads on, check reports it, set and apply refuse with 75. No command
// waits on a FIFO, and a file that a symlink reaches, in or out of the directory, keeps its
// bytes.
TEST_F(TransactionTest, WhatIsNoJournalIsLeftAloneAndRefusesWrites) {
  const std::string journal = dir_.File(std::string(kJournal));
  const std::string victim = dir_.File("victim");
  const test::Bytes victim_bytes = {'k', 'e', 'e', 'p'};
  const auto bad_position = [](std::int32_t position) {
    return EncodeJournal({{{position, {1, 2}, {3, 4}}}});
  };
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string is;
  };
  const std::vector<Case> cases = {
      {"a symlink", [&] { std::filesystem::create_symlink(victim, journal); }, "is a symlink"},
      {"a dangling symlink", [&] { std::filesystem::create_symlink(victim + "-gone", journal); },
       "is a symlink"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0); }, "is a FIFO"},
      {"a directory", [&] { std::filesystem::create_directory(journal); }, "is a directory"},
      {"a text file", [&] { std::ofstream(journal) << "notes\n"; }, "holds no journal"},
      {"position 0", [&] { test::WriteFileBytes(journal, bad_position(0)); }, "holds no journal"},
      {"position 2147483647", [&] { test::WriteFileBytes(journal, bad_position(2147483647)); },
       "holds no journal"},
      {"the header", [&] { test::WriteFileBytes(journal, bad_position(1)); }, "holds no journal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFileBytes(victim, victim_bytes);
    c.plant();
    const std::string note =
        "cxdata.dat-journal " + c.is +
        (c.is == "holds no journal" ? " of dockward-ports" : ", not a journal of dockward-ports") +
        "; left as it is";
    EXPECT_EQ(Run({"show", "5"}), 0);
    EXPECT_EQ(err_, "");
    EXPECT_EQ(Run({"check", "5"}), 1);
    EXPECT_EQ(out_, note + "\n1 problem found\n");
    EXPECT_EQ(Run({"set", "5", "name=Renamed"}), 75);
    EXPECT_EQ(err_, "dockward-ports: " + note + "; nothing written to cxdata.dat\n");
    EXPECT_EQ(DataFileBytes(), before_);
    EXPECT_EQ(test::ReadFileBytes(victim), victim_bytes);
    EXPECT_FALSE(std::filesystem::exists(victim + "-gone"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(journal)));
    std::filesystem::remove(journal);
  }
}

// Beside a data file that can only be read nothing can be put back: a journal stops every
// command, but what is no journal at all is told as beside any other file.
TEST_F(TransactionTest, BesideAFileThatCanOnlyBeReadWhatIsNoJournalIsOnlyTold) {
  const std::string journal = dir_.File(std::string(kJournal));
  ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
  files_.open_errors = {EACCES, EACCES, 0};
  EXPECT_EQ(Run({"show", "5"}), 0) << err_;
  EXPECT_EQ(Run({"check", "5"}), 1);
  EXPECT_EQ(out_, "cxdata.dat-journal is a FIFO, not a journal of dockward-ports; left as it "
                  "is\n1 problem found\n");
  std::filesystem::remove(journal);

  test::WriteFileBytes(journal, {});
  EXPECT_EQ(Run({"show", "5"}), 75);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat can only be read, so cxdata.dat-journal beside it "
                  "can't be put back\n");
  EXPECT_TRUE(std::filesystem::exists(journal));
}

// A journal that is there but can't be read is never taken for none.
TEST_F(TransactionTest, AJournalThatCantBeReadStopsTheCommand) {
  test::WriteFileBytes(dir_.File(std::string(kJournal)), {'D', 'W'});
  files_.open_errors[static_cast<std::size_t>(FileAccess::kReadOnly)] = EIO;
  EXPECT_EQ(Run({"show", "5"}), 57);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat-journal can't be read: Device I/O error (error "
                  "57)\n");
  EXPECT_TRUE(JournalLeft());
}

// The journal is looked for again once the lock is held: one that another run left while this
// one waited for the lock is finished first.
TEST_F(TransactionTest, AJournalLeftWhileWaitingForTheLockIsFinishedFirst) {
  files_.on_lock = [this] { test::WriteFileBytes(dir_.File(std::string(kJournal)), {}); };
  ASSERT_EQ(ApplyBatch(), 0) << err_;
  EXPECT_NE(err_.find("cxdata.dat-journal was torn"), std::string::npos) << err_;
  EXPECT_NE(DataFileBytes(), before_);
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

// The commit point is the journal's removal. A removal that fails leaves the run undecided:
// what was written is put back, and nothing was written. A failure after it, as the directory
// is flushed, puts nothing back: every change was written.
TEST_F(TransactionTest, TheJournalsRemovalIsTheCommitPoint) {
  files_.remove_error = EIO;
  EXPECT_EQ(ApplyBatch(), 25);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat: Device fault (error 25); nothing written\n");
  EXPECT_EQ(out_, "");
  EXPECT_EQ(DataFileBytes(), before_);
  ASSERT_TRUE(JournalLeft());
  files_ = {};
  EXPECT_EQ(Run({"show", "5"}), 0);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat-journal: its run was cut short before its writes "
                  "reached cxdata.dat; removed\n");
  EXPECT_EQ(DataFileBytes(), before_);

  files_ = {};
  files_.directory_flush_error = EIO;
  files_.directory_flush_error_from = 2;
  EXPECT_EQ(ApplyBatch(), 25);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat: Device fault (error 25) after every change was "
                  "written; the removal of cxdata.dat-journal may not be on the disk\n");
  EXPECT_NE(DataFileBytes(), before_);
  EXPECT_FALSE(JournalLeft());
  EXPECT_EQ(files_.writes.size(), 4U);
}

// A journal as dockward-ports 1.0 left it, of the old bytes of port 5's fuel ore on hand, made
// here byte by byte: the data file named by volume and index, FNV-1a over all before the sum.
std::vector<std::uint8_t> EarlierJournalOf(std::uint64_t volume, std::uint64_t index,
                                           std::size_t position, test::Bytes old_bytes) {
  std::vector<std::uint8_t> out = {'D', 'W', 'J', 'R', 'N', 'L', '0', '1'};
  const auto append = [&out](std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) {
      out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
  };
  append(volume, 8);
  append(index, 8);
  append(1, 4);
  append(position, 4);
  append(old_bytes.size(), 4);
  out.insert(out.end(), old_bytes.begin(), old_bytes.end());
  std::uint64_t hash = 14695981039346656037u;
  for (const std::uint8_t byte : out) {
    hash = (hash ^ byte) * 1099511628211u;
  }
  append(hash, 8);
  return out;
}

// A run of dockward-ports 1.0 cut short, its journal left, and the program upgraded: the journal
// that names the data file is finished as that program finished it; one that names another
// file is left for the operator, and nothing is written beside it.
TEST_F(TransactionTest, AJournalOfTheEarlierProgramIsFinishedWhereItNamesTheFile) {
  struct stat status {};
  ASSERT_EQ(::stat(dir_.File("cxdata.dat").c_str(), &status), 0);
  const std::size_t position = layout::PortBase(5) + layout::kOnHand[0].offset;
  const test::Bytes old_bytes(before_.begin() + static_cast<std::ptrdiff_t>(position - 1),
                              before_.begin() + static_cast<std::ptrdiff_t>(position + 1));
  const auto leave_run = [&](std::uint64_t volume) {
    WriteAsOtherProgram(5, layout::kOnHand[0], 900);
    const std::vector<std::uint8_t> journal =
        EarlierJournalOf(volume, status.st_ino, position, old_bytes);
    std::ofstream(dir_.File(std::string(kJournal)), std::ios::binary)
        .write(reinterpret_cast<const char*>(journal.data()),
               static_cast<std::streamsize>(journal.size()));
  };

  leave_run(status.st_dev);
  EXPECT_EQ(Run({"show", "5"}), 0);
  EXPECT_EQ(err_, "dockward-ports: put back in cxdata.dat the old values that a dockward-ports "
                  "1.0 run cut short had begun to overwrite, from cxdata.dat-journal\n");
  EXPECT_EQ(DataFileBytes(), before_);
  EXPECT_FALSE(JournalLeft());

  leave_run(status.st_dev + 1);
  const test::Bytes cut_short = DataFileBytes();
  EXPECT_EQ(Run({"show", "5"}), 0);
  EXPECT_EQ(Run({"set", "7", "organics_on_hand=50"}), 75);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat-journal is the journal of a dockward-ports 1.0 run "
                  "cut short on another file than cxdata.dat, or on the same one before its disk "
                  "was mounted again; left as it is; nothing written to cxdata.dat\n");
  EXPECT_EQ(DataFileBytes(), cut_short);
  EXPECT_TRUE(JournalLeft());

  // Whole or none of that program's: its sum wrong, or a field it never wrote.
  for (const std::size_t place : {position, position + 1}) {
    std::vector<std::uint8_t> journal =
        EarlierJournalOf(status.st_dev, status.st_ino, place, old_bytes);
    if (place == position) {
      journal.back() ^= 1;
    }
    std::ofstream(dir_.File(std::string(kJournal)), std::ios::binary)
        .write(reinterpret_cast<const char*>(journal.data()),
               static_cast<std::streamsize>(journal.size()));
    EXPECT_EQ(Run({"set", "7", "organics_on_hand=50"}), 75);
    EXPECT_EQ(err_, "dockward-ports: cxdata.dat-journal holds no journal of dockward-ports; left "
                    "as it is; nothing written to cxdata.dat\n");
  }
}

// The undo file of a run that failed is taken away, so that the same command can run again;
// past the commit point the changes are on the disk, and it is their way back.
TEST_F(TransactionTest, TheUndoFileStaysExactlyWhenTheChangesWereWritten) {
  ASSERT_EQ(Run({"show", "5,7", "--json"}), 0);
  const std::string shown_before = out_;
  files_ = {};
  files_.write_error = EIO;
  files_.write_error_from = 2;
  files_.write_error_to = 2;
  EXPECT_EQ(ApplyBatch({"--undo", "u.jsonl"}), 25);
  EXPECT_EQ(DataFileBytes(), before_);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("u.jsonl")));
  files_ = {};
  EXPECT_EQ(Run({"show", "5"}), 0);

  files_ = {};
  files_.directory_flush_error = EIO;
  files_.directory_flush_error_from = 2;
  EXPECT_EQ(ApplyBatch({"--undo", "u.jsonl"}), 25);
  EXPECT_NE(DataFileBytes(), before_);
  ASSERT_TRUE(std::filesystem::exists(dir_.File("u.jsonl")));
  files_ = {};
  EXPECT_EQ(Run({"apply", "u.jsonl"}), 0) << err_;
  EXPECT_EQ(Run({"show", "5,7", "--json"}), 0);
  EXPECT_EQ(out_, shown_before);
}

// Putting back restores exactly what the writes stored: the writes before the failure, and of
// the failed one the part the system reported stored. A field never reached is never written,
// so a file size limit that stopped the writes can't stop the putting back.
TEST_F(TransactionTest, PuttingBackWritesOnlyWhatTheWritesStored) {
  files_.write_error = EFBIG;
  files_.write_error_from = 3;
  files_.write_error_to = 3;
  EXPECT_EQ(ApplyBatch(), 61);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat: Disk full (error 61); nothing written\n");
  EXPECT_EQ(DataFileBytes(), before_);
  EXPECT_FALSE(JournalLeft());
  // Two writes stored, the third refused, then the two put back; the limit goes on refusing.
  EXPECT_EQ(files_.writes.size(), 5U);

  files_ = {};
  files_.short_write_at = 2;
  files_.short_write_stores = 1;
  EXPECT_EQ(ApplyBatch(), 61) << err_;
  EXPECT_EQ(DataFileBytes(), before_);
  ASSERT_EQ(files_.writes.size(), 4U);
  EXPECT_EQ(files_.writes[3].width, 1U);
  EXPECT_EQ(files_.writes[3].position, files_.writes[1].position);
  EXPECT_FALSE(JournalLeft());
}

// Another program's write while the journal is brought to the disk (a slow disk): the records
// are read again once the journal is there, and the run begins again from them. A change that
// still lets the run's changes pass stays; one that doesn't refuses them.
TEST_F(TransactionTest, AWriteWhileTheJournalIsFlushedIsSeenBeforeTheWrites) {
  files_.on_created_flush = [this](int flushes) {
    if (flushes == 1) {
      WriteAsOtherProgram(5, layout::kProduction[0], 95);
    }
  };
  ASSERT_EQ(ApplyBatch(), 0) << err_;
  EXPECT_EQ(files_.created.size(), 2U);
  test::Bytes after = DataFileBytes();
  EXPECT_EQ(test::Int16At(after, layout::PortBase(5) + layout::kProduction[0].offset), 95);
  EXPECT_EQ(test::Int16At(after, layout::PortBase(5) + layout::kOnHand[0].offset), 900);
  EXPECT_FALSE(JournalLeft());

  test::WriteFileBytes(dir_.File("cxdata.dat"), before_);
  files_ = {};
  files_.on_created_flush = [this](int flushes) {
    if (flushes == 1) {
      WriteAsOtherProgram(5, layout::kOnHand[0], 20000);
    }
  };
  EXPECT_EQ(Run({"set", "5", "fuel_ore_production=110"}), 65) << err_;
  EXPECT_NE(err_.find("no longer passes; nothing written"), std::string::npos) << err_;
  EXPECT_TRUE(files_.writes.empty());
  EXPECT_FALSE(JournalLeft());
}

// A program that writes the record again each time gets the run refused after three attempts,
// the port named; one whose write leaves nothing to change gets no journal at all.
TEST_F(TransactionTest, ARecordWrittenDuringEveryAttemptIsRefusedAfterThree) {
  files_.on_created_flush = [this](int flushes) {
    WriteAsOtherProgram(7, layout::kOnHand[1], static_cast<std::int16_t>(100 + flushes));
  };
  EXPECT_EQ(Run({"set", "7", "organics_on_hand=50"}), 65);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat: port 7 was written by another program during "
                  "each of 3 attempts of dockward-ports to write it; nothing written\n");
  EXPECT_EQ(files_.created.size(), 3U);
  EXPECT_TRUE(files_.writes.empty());
  EXPECT_FALSE(JournalLeft());

  test::WriteFileBytes(dir_.File("cxdata.dat"), before_);
  files_ = {};
  OnSecondRead(7, [this] { WriteAsOtherProgram(7, layout::kOnHand[1], 50); });
  ASSERT_EQ(Run({"set", "7", "organics_on_hand=50"}), 0) << err_;
  EXPECT_TRUE(files_.created.empty());
  EXPECT_TRUE(files_.removed.empty());
  EXPECT_TRUE(files_.writes.empty());
}

// The journal is written whole however the system cuts its writes: a write that stores part of
// it is followed by one for the rest, and one that stores nothing is a full disk.
TEST_F(TransactionTest, TheJournalIsWrittenWholeWhateverAWriteStores) {
  files_.created_write_stores = 5;
  DecodedJournal at_flush;
  files_.on_created_flush = [&](int) {
    at_flush = DecodeJournal(test::ReadFileBytes(dir_.File(std::string(kJournal))));
  };
  ASSERT_EQ(ApplyBatch(), 0) << err_;
  EXPECT_EQ(at_flush.shape, JournalShape::kWhole);
  EXPECT_EQ(at_flush.journal.entries.size(), 4U);

  test::WriteFileBytes(dir_.File("cxdata.dat"), before_);
  files_ = {};
  files_.created_write_stores = 0;
  EXPECT_EQ(ApplyBatch(), 61);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat-journal: Disk full (error 61); nothing written\n");
  EXPECT_TRUE(files_.writes.empty());
  EXPECT_FALSE(JournalLeft());
}

// Putting back from a journal that fails leaves the journal for the next command, which puts
// back once the medium takes the writes again.
TEST_F(TransactionTest, APutBackThatFailsDuringRecoveryKeepsTheJournal) {
  const auto on_hand = static_cast<std::int32_t>(layout::PortBase(5) + layout::kOnHand[0].offset);
  test::Bytes half_written = before_;
  test::PutInt16At(half_written, static_cast<std::size_t>(on_hand), 900);
  test::WriteFileBytes(dir_.File("cxdata.dat"), half_written);
  test::WriteFileBytes(dir_.File(std::string(kJournal)),
                       EncodeJournal({{{on_hand, {0xf4, 0x01}, {0x84, 0x03}}}}));
  files_.write_error = EIO;
  EXPECT_EQ(Run({"show", "5"}), 25);
  EXPECT_EQ(err_, "dockward-ports: cxdata.dat: Device fault (error 25) while putting back the old "
                  "values from cxdata.dat-journal; it stays, and the next dockward-ports command "
                  "will finish it\n");
  EXPECT_EQ(out_, "");
  EXPECT_TRUE(JournalLeft());
  files_ = {};
  EXPECT_EQ(Run({"show", "5"}), 0);
  EXPECT_EQ(DataFileBytes(), before_);
  EXPECT_FALSE(JournalLeft());
}

// No path ends without a message: a failure nobody foresaw is an internal error, 70.
TEST_F(TransactionTest, AnUnforeseenFailureIsAnInternalError) {
  files_.on_read = [](const test::Transfer&) { throw std::runtime_error("out of luck"); };
  EXPECT_EQ(Run({"show", "5"}), 70);
  EXPECT_EQ(err_, "dockward-ports: internal error: out of luck\n");
}

} // namespace
} // namespace dockward::ports
