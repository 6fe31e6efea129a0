#pragma once

// The journal: before a run writes any field of the data file, it keeps the old bytes of every
// field it will write in a file beside the data file, on the medium before the first field is
// written and removed only once the last one is there too. Whatever ends the run in between (a
// kill, a crash, a full disk), the next run finds the journal and puts the old bytes back, so
// that the file holds all of a run's changes or none.
//
// Layout, integers least significant byte first: the 8 bytes "DWJRNL01"; the data file's
// identity, volume and index, 8 bytes each; the count of fields, 4 bytes; for each field its
// 1-based position (4 bytes), its width (4 bytes) and its old bytes; then a 64-bit FNV-1a
// checksum of everything before it. A journal that a crash cut short fails the checksum: it
// was torn while it was written, before any field.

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
  std::vector<std::uint8_t> bytes;
  bool operator==(const JournalEntry&) const = default;
};

struct Journal {
  FileIdentity identity;
  std::vector<JournalEntry> entries;
  bool operator==(const Journal&) const = default;
};

// Beside the data file, named after it as it is spelt, through any symlinks to it:
// cxdata.dat-journal.
std::string JournalName(const DataFile& file);

std::vector<std::uint8_t> EncodeJournal(const Journal& journal);
// Nothing when the bytes are no whole journal.
std::optional<Journal> DecodeJournal(std::span<const std::uint8_t> bytes);

bool JournalExists(FileSystem& files, const std::string& name);
// Creates the journal and brings it and then its directory to the medium. A failure raises
// its number with a message that says nothing was written, after removing what was created;
// a journal that can't be created at all (a directory that may not be written) raises 75.
void WriteJournalFile(FileSystem& files, const std::string& name,
                      std::span<const std::uint8_t> bytes);
// The whole journal, nothing when there is none; a failed read raises its number.
std::optional<std::vector<std::uint8_t>> ReadJournalFile(FileSystem& files,
                                                         const std::string& name);
// Removes the journal and brings its directory to the medium: the error number, 0 when done.
int RemoveJournalFile(FileSystem& files, const std::string& name);

} // namespace dockward::ports
