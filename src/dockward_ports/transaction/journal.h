#pragma once

// The journal: before a run writes any field of the data file, it keeps the old and the new
// bytes of every field it will write in a file beside the data file. Whatever ends the run
// before the journal is removed (a kill, a crash, a full disk), the next run finds the journal
// and puts the old bytes back where the run's writes reached, so that the file holds all of a
// run's changes or none.
//
// The write sequence of a run, in this order (journaled_write.cpp follows it step by step):
//   1. The journal is created exclusively, never through a symlink, written whole and flushed.
//   2. Its directory is flushed: the journal's name is on the disk.
//   3. The undo file, where the run has one, is written whole and flushed, with its directory.
//   4. The records the run writes are read again and compared, whole, with the bytes its
//      plan was made from (a field it doesn't write may still break a rule with one it does):
//      a difference is another program's write since the run's reading, and the journal (and
//      undo file) are removed and the run is planned again from the records as they then
//      stand, at most three times.
//   5. The fields are written, in file order.
//   6. The data file is flushed: every new byte is on the disk.
//   7. The journal is removed. THE COMMIT POINT: once the removal has succeeded, the run is
//      done; before it, a failure puts back what the writes stored and the run wrote nothing.
//   8. The directory is flushed: the removal is on the disk. A failure here puts nothing back.
//
// Recovery, under the lock: a field holding its old bytes needs nothing; one whose every byte
// holds its old or its new byte (a write cut short) is put back; one holding neither was
// written by another program since, and is left. A file at the journal's name that is not a
// journal of this program is left untouched, and no run writes while it is there; but for the
// journal of dockward-ports 1.0, which is finished as that program finished it where it names
// the open file.
//
// Layout, integers least significant byte first, the same on every machine: the 8 bytes
// "DWJRNL02"; the count of fields, 4 bytes; for each field, in rising file order, its 1-based
// position (4 bytes), its width (4 bytes), its old bytes and its new bytes; then a 64-bit
// FNV-1a checksum of everything before it. Each field is one that a rule writes, at its place
// and width in a port record.

#include "services/file/data_file.h"
#include "services/platform/platform.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dockward::ports {

struct JournalEntry {
  std::int32_t position = 0;
  std::vector<std::uint8_t> old_bytes;
  std::vector<std::uint8_t> new_bytes;
  bool operator==(const JournalEntry&) const = default;
};

struct Journal {
  std::vector<JournalEntry> entries;
  bool operator==(const Journal&) const = default;
};

// What the bytes at the journal's name are: a whole journal; one torn by a crash while it was
// written (empty, nothing but zero bytes, the beginning of a journal followed by nothing but
// zero bytes, or zeros in place of some of its magic word), before its run wrote any field; or
// something else.
enum class JournalShape { kWhole, kTorn, kNotAJournal };

struct DecodedJournal {
  JournalShape shape = JournalShape::kNotAJournal;
  Journal journal; // when whole
};

// Beside the data file, named after it as it is spelt, through any symlinks to it:
// cxdata.dat-journal.
std::string JournalName(const DataFile& file);

// The port and field a journal's entry is, as messages name it: "port 5 name"; nothing for a
// place that no rule writes.
std::optional<std::string> WrittenFieldName(std::int32_t position, std::size_t width);

std::vector<std::uint8_t> EncodeJournal(const Journal& journal);
DecodedJournal DecodeJournal(std::span<const std::uint8_t> bytes);

// A journal that dockward-ports 1.0 left: the old bytes of each field (no new ones), and the
// data file's identity as it named the file then.
struct EarlierJournal {
  FileIdentity identity;
  std::vector<JournalEntry> entries;
};
std::optional<EarlierJournal> DecodeEarlierJournal(std::span<const std::uint8_t> bytes);

// What stands at the journal's name: its kind and, for a regular file, its bytes (no more than
// any journal can have, and one more). A failure other than finding nothing raises its number.
struct FoundJournal {
  FileKind kind = FileKind::kNothing;
  std::vector<std::uint8_t> bytes;
};
FoundJournal ReadJournalFile(FileSystem& files, const std::string& name);
// Whether anything at all stands at the journal's name.
bool JournalExists(FileSystem& files, const std::string& name);
// "a FIFO", "a directory", ... as a message names what stands at the journal's name.
std::string KindText(FileKind kind);

// Rules 1 and 2: creates the journal, brings it and then its directory to the medium. A failure
// raises its number with a message that says nothing was written, after removing what was
// created; a journal that can't be created at all (a directory that may not be written,
// anything at its name) raises 75.
void WriteJournalFile(FileSystem& files, const std::string& name,
                      std::span<const std::uint8_t> bytes);
// Rule 7's removal alone: the error number, 0 when the journal is gone.
int RemoveJournalEntry(FileSystem& files, const std::string& name);
// Rule 8: brings the directory that holds name, and the removal of the journal or the undo
// file there with it, to the medium: the error number, 0 when done.
int FlushDirectoryOf(FileSystem& files, const std::string& name);
// Rules 7 and 8 one after the other, where the removal decides nothing: the error number, 0
// when the removal is on the medium.
int RemoveJournalFile(FileSystem& files, const std::string& name);

} // namespace dockward::ports
