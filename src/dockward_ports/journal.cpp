/*
 * Turns a journal into bytes and back, and creates, reads and removes its file.
 * WriteFieldsJournaled encodes the old bytes, calls WriteJournalFile, writes the fields and then
 * calls RemoveJournalFile; that order is what makes a cut-short run reversible. On the way back,
 * ReadJournalFile gives raw bytes and DecodeJournal accepts them only as a whole. Creating and
 * reading raise their errors, while removing returns its number, so that the caller can still put
 * the old bytes back.
 */
#include "dockward_ports/journal.h"

#include "dockward_ports/problem_report.h"
#include "services/error.h"
#include "services/file/whole_file.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace dockward::ports {

namespace {

constexpr std::string_view kMagic = "DWJRNL01";
// The identity and the entry head are each two integers of half the size: 8 + 8 for volume and
// index, 4 + 4 for position and width.
constexpr std::size_t kIdentityBytes = 16;
constexpr std::size_t kCountBytes = 4;
constexpr std::size_t kEntryHeadBytes = 8;
constexpr std::size_t kChecksumBytes = 8;
constexpr std::size_t kReadPiece = 65536;
// Far more than the old bytes of every field of all 400 ports: what is longer is no journal of
// this program, and is read no further.
constexpr std::size_t kLargestJournal = std::size_t{1} << 20;
constexpr int kBitsPerByte = 8;

std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
  constexpr std::uint64_t kOffsetBasis = 14695981039346656037u;
  constexpr std::uint64_t kPrime = 1099511628211u;
  std::uint64_t hash = kOffsetBasis;
  for (const std::uint8_t byte : bytes) {
    // FNV-1a takes the XOR before the multiplication; the product wraps modulo 2^64 by design.
    hash = (hash ^ byte) * kPrime;
  }
  return hash;
}

// Lowest byte first: 0x0102 in width 4 becomes 02 01 00 00. The width may be at most 8, as a
// longer shift is undefined, and bits above the width are dropped.
void AppendInteger(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    out.push_back(static_cast<std::uint8_t>(value >> (kBitsPerByte * i)));
  }
}

// Reads the journal front to back; every read past its end fails the whole.
class JournalReader {
public:
  explicit JournalReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::optional<std::uint64_t> Integer(std::size_t width) {
    const std::optional<std::span<const std::uint8_t>> taken = Bytes(width);
    if (!taken) {
      return std::nullopt;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      value |= static_cast<std::uint64_t>((*taken)[i]) << (kBitsPerByte * i);
    }
    return value;
  }
  // The width as the journal gives it, which on a 32-bit machine may be more than a size_t
  // holds.
  std::optional<std::span<const std::uint8_t>> Bytes(std::uint64_t width) {
    // at_ never passes the size, so the subtraction can't wrap, whereas at_ + width could for a
    // huge width. With 10 bytes and at_ at 6, a width of 5 fails and at_ stays put.
    if (bytes_.size() - at_ < width) {
      return std::nullopt;
    }
    const auto taken = static_cast<std::size_t>(width);
    at_ += taken;
    return bytes_.subspan(at_ - taken, taken);
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

int ErrorNumberOf(const FileSystem& files, SysResult result, FileOperation operation) {
  return result.Failed() ? files.Failure(result.error, operation).error_number : 0;
}

} // namespace

std::string JournalName(const DataFile& file) {
  return file.resolved_name + "-journal";
}

// An entry of 2 old bytes gives 8 + 16 + 4 + 8 + 2 + 8 = 46 bytes.
std::vector<std::uint8_t> EncodeJournal(const Journal& journal) {
  std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
  AppendInteger(out, journal.identity.volume, kIdentityBytes / 2);
  AppendInteger(out, journal.identity.index, kIdentityBytes / 2);
  AppendInteger(out, journal.entries.size(), kCountBytes);
  for (const JournalEntry& entry : journal.entries) {
    AppendInteger(out, static_cast<std::uint32_t>(entry.position), kEntryHeadBytes / 2);
    AppendInteger(out, entry.bytes.size(), kEntryHeadBytes / 2);
    out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
  }
  // The checksum is computed before the call appends to out, so it doesn't cover itself.
  AppendInteger(out, Checksum(out), kChecksumBytes);
  return out;
}

std::optional<Journal> DecodeJournal(std::span<const std::uint8_t> bytes) {
  // The least size is 36 bytes, a journal with no entries. It guarantees that the identity and the
  // count, dereferenced untested below, are there.
  if (bytes.size() < kMagic.size() + kIdentityBytes + kCountBytes + kChecksumBytes ||
      !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
    return std::nullopt;
  }
  const std::span<const std::uint8_t> body = bytes.first(bytes.size() - kChecksumBytes);
  JournalReader checksum(bytes.last(kChecksumBytes));
  if (checksum.Integer(kChecksumBytes) != Checksum(body)) {
    return std::nullopt;
  }
  JournalReader reader(body.subspan(kMagic.size()));
  Journal journal;
  journal.identity.volume = *reader.Integer(kIdentityBytes / 2);
  journal.identity.index = *reader.Integer(kIdentityBytes / 2);
  const std::uint64_t count = *reader.Integer(kCountBytes);
  // The count reserves no memory; one that is too large ends at the first entry past the end.
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::optional<std::uint64_t> position = reader.Integer(kEntryHeadBytes / 2);
    const std::optional<std::uint64_t> width = reader.Integer(kEntryHeadBytes / 2);
    // This covers a missing position too: a failed read doesn't move on, so the width then fails
    // as well.
    const auto old_bytes = width ? reader.Bytes(*width) : std::nullopt;
    if (!old_bytes) {
      return std::nullopt;
    }
    journal.entries.push_back({static_cast<std::int32_t>(*position),
                               std::vector<std::uint8_t>(old_bytes->begin(), old_bytes->end())});
  }
  // Bytes left after the last entry mean that the count and the content disagree.
  if (!reader.AtEnd()) {
    return std::nullopt;
  }
  return journal;
}

// Looks only for the name, so a torn journal counts as well.
bool JournalExists(FileSystem& files, const std::string& name) {
  return files.IdentityOfName(name).has_value();
}

void WriteJournalFile(FileSystem& files, const std::string& name,
                      std::span<const std::uint8_t> bytes) {
  const SysResult created = files.Create(name);
  if (created.Failed()) {
    const int number = files.Failure(created.error, FileOperation::kOpen).error_number;
    RaiseError(errors::kPathFileAccess,
               name + " can't be created: " + NumberedErrorText(number) + "; nothing written");
  }
  const int handle = static_cast<int>(created.value);
  int number = WriteWholeFile(files, handle, bytes);
  files.Close(handle);
  // The directory is flushed only after the whole file is written. Without it, a crash could lose
  // the journal's name after fields had already changed.
  if (number == 0) {
    number = ErrorNumberOf(files, files.FlushDirectory(name), FileOperation::kFlush);
  }
  if (number != 0) {
    // Removed before raising, because RaiseError doesn't return.
    files.Remove(name);
    RaiseError(number, name + ": " + NumberedErrorText(number) + "; nothing written");
  }
}

std::optional<std::vector<std::uint8_t>> ReadJournalFile(FileSystem& files,
                                                         const std::string& name) {
  const SysResult opened = files.Open(name, FileAccess::kReadOnly);
  if (opened.Failed()) {
    const int number = files.Failure(opened.error, FileOperation::kOpen).error_number;
    // No journal is the ordinary case; any other failure to open raises, since old bytes may be
    // waiting in it.
    if (number == errors::kFileNotFound) {
      return std::nullopt;
    }
    RaiseError(number, name + " can't be read: " + NumberedErrorText(number));
  }
  const int handle = static_cast<int>(opened.value);
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, kReadPiece> piece{};
  while (true) {
    // Reads on from what has been gathered, so a short read loses nothing.
    const SysResult read = files.ReadAt(handle, piece, static_cast<std::int64_t>(bytes.size()));
    if (read.Failed()) {
      files.Close(handle);
      const int number = files.Failure(read.error, FileOperation::kRead).error_number;
      RaiseError(number, name + " can't be read: " + NumberedErrorText(number));
    }
    // The limit is tested before appending, so at most 1048576 + 65536 bytes are returned.
    if (read.value == 0 || bytes.size() > kLargestJournal) {
      break;
    }
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + read.value);
  }
  files.Close(handle);
  return bytes;
}

int RemoveJournalFile(FileSystem& files, const std::string& name) {
  if (const int number = ErrorNumberOf(files, files.Remove(name), FileOperation::kWrite)) {
    return number;
  }
  // Until the directory is flushed, a crash could bring the journal back, and the next run would
  // undo finished changes. A failure here is returned although the name is already gone.
  return ErrorNumberOf(files, files.FlushDirectory(name), FileOperation::kFlush);
}

} // namespace dockward::ports
