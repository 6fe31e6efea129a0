#include "dockward_ports/transaction/journal.h"

#include "datafile/layout.h"
#include "datafile/writable_fields.h"
#include "dockward_ports/output/problem_report.h"
#include "services/error.h"
#include "services/file/whole_file.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace dockward::ports {

namespace {

constexpr std::string_view kMagic = "DWJRNL02";
constexpr std::size_t kCountBytes = 4;
constexpr std::size_t kPositionBytes = 4;
constexpr std::size_t kWidthBytes = 4;
constexpr std::size_t kChecksumBytes = 8;
constexpr std::size_t kReadPiece = 65536;
constexpr int kBitsPerByte = 8;
constexpr std::size_t kPortCount = kLastPort - kFirstPort + 1;
constexpr auto kPastLastPort =
    static_cast<std::uint64_t>(PortRecordBase(kLastPort)) + kRecordLength;
// Every field of every port once: a count above it is no journal of this program.
constexpr std::size_t kMostEntries = kPortCount * kWrittenFieldSpots.size();
constexpr std::size_t kWidestField =
    std::ranges::max(kWrittenFieldSpots, {}, &FieldSpot::width).width;
// What is longer than the largest journal is no journal, and is read no further.
constexpr std::size_t kLargestJournal =
    kMagic.size() + kCountBytes + kMostEntries * (kPositionBytes + kWidthBytes + 2 * kWidestField) +
    kChecksumBytes;

std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
  constexpr std::uint64_t kOffsetBasis = 14695981039346656037u;
  constexpr std::uint64_t kPrime = 1099511628211u;
  std::uint64_t hash = kOffsetBasis;
  for (const std::uint8_t byte : bytes) {
    hash = (hash ^ byte) * kPrime;
  }
  return hash;
}

void AppendInteger(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    out.push_back(static_cast<std::uint8_t>(value >> (kBitsPerByte * i)));
  }
}

std::optional<FieldSpot> WrittenSpotAt(std::int32_t position, std::size_t width) {
  if (position < kFirstPortPosition ||
      (position - kFirstPortPosition) / kRecordLength >= static_cast<std::int32_t>(kPortCount)) {
    return std::nullopt;
  }
  const std::int32_t offset = (position - kFirstPortPosition) % kRecordLength;
  const auto* const spot = std::ranges::find_if(kWrittenFieldSpots, [&](FieldSpot written) {
    return written.offset == offset && written.width == width;
  });
  if (spot == kWrittenFieldSpots.end()) {
    return std::nullopt;
  }
  return *spot;
}

// Whether an entry's place, as the journal gives it, is a field that a rule writes and lies past
// the entry before: compared as read, before any narrowing, so that no place outside a written
// field passes.
bool IsWrittenSpotAfter(std::uint64_t position, std::uint64_t width, std::uint64_t last) {
  return position > last && width <= kWidestField && position <= kPastLastPort &&
         WrittenSpotAt(static_cast<std::int32_t>(position), static_cast<std::size_t>(width));
}

// Reads the journal front to back, as far as its bytes go: a read past their end tells that
// the journal was cut short there.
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
  std::optional<std::span<const std::uint8_t>> Bytes(std::size_t width) {
    if (bytes_.size() - at_ < width) {
      return std::nullopt;
    }
    at_ += width;
    return bytes_.subspan(at_ - width, width);
  }
  std::size_t Left() const { return bytes_.size() - at_; }
  std::span<const std::uint8_t> Read() const { return bytes_.first(at_); }

private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// The bytes as far as they go: a whole journal, the beginning of one, or at some byte none.
JournalShape Parse(std::span<const std::uint8_t> bytes, Journal& journal) {
  const std::size_t magic = std::min(bytes.size(), kMagic.size());
  if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(magic),
                  kMagic.begin())) {
    return JournalShape::kNotAJournal;
  }
  JournalReader reader(bytes);
  if (!reader.Bytes(kMagic.size())) {
    return JournalShape::kTorn;
  }
  const std::optional<std::uint64_t> count = reader.Integer(kCountBytes);
  if (!count) {
    return JournalShape::kTorn;
  }
  if (*count > kMostEntries) {
    return JournalShape::kNotAJournal;
  }
  std::uint64_t last_position = 0;
  for (std::uint64_t i = 0; i < *count; ++i) {
    const std::optional<std::uint64_t> position = reader.Integer(kPositionBytes);
    const std::optional<std::uint64_t> width =
        position ? reader.Integer(kWidthBytes) : std::nullopt;
    if (!width) {
      return JournalShape::kTorn;
    }
    if (!IsWrittenSpotAfter(*position, *width, last_position)) {
      return JournalShape::kNotAJournal;
    }
    last_position = *position;
    const auto size = static_cast<std::size_t>(*width);
    const auto old_bytes = reader.Bytes(size);
    const auto new_bytes = old_bytes ? reader.Bytes(size) : std::nullopt;
    if (!new_bytes) {
      return JournalShape::kTorn;
    }
    journal.entries.push_back({static_cast<std::int32_t>(*position),
                               std::vector<std::uint8_t>(old_bytes->begin(), old_bytes->end()),
                               std::vector<std::uint8_t>(new_bytes->begin(), new_bytes->end())});
  }
  const std::span<const std::uint8_t> body = reader.Read();
  if (reader.Left() < kChecksumBytes) {
    return JournalShape::kTorn;
  }
  if (reader.Left() > kChecksumBytes || reader.Integer(kChecksumBytes) != Checksum(body)) {
    return JournalShape::kNotAJournal;
  }
  return JournalShape::kWhole;
}

// Whether each byte where the magic word stands is its byte or zero, and some is zero.
bool LostSomeOfTheMagicWord(std::span<const std::uint8_t> bytes) {
  bool lost = false;
  for (std::size_t i = 0; i < std::min(bytes.size(), kMagic.size()); ++i) {
    if (bytes[i] != 0 && bytes[i] != static_cast<std::uint8_t>(kMagic[i])) {
      return false;
    }
    lost = lost || bytes[i] == 0;
  }
  return lost;
}

} // namespace

std::string JournalName(const DataFile& file) {
  return file.resolved_name + "-journal";
}

// Of the rows that write the place, the one that writes least names it: the price change's own
// row rather than the class's, which writes all three.
std::optional<std::string> WrittenFieldName(std::int32_t position, std::size_t width) {
  const std::optional<FieldSpot> spot = WrittenSpotAt(position, width);
  if (!spot) {
    return std::nullopt;
  }
  const auto count_writes = [](const WritableField& field) {
    std::size_t count = 0;
    VisitWrites(field, [&count](FieldSpot) { ++count; });
    return count;
  };
  const WritableField* named = nullptr;
  for (const WritableField& field : kWritableFields) {
    if (Writes(field, *spot) && (named == nullptr || count_writes(field) < count_writes(*named))) {
      named = &field;
    }
  }
  const auto port =
      static_cast<std::int16_t>((position - kFirstPortPosition) / kRecordLength + kFirstPort);
  const bool length_byte = spot->width == 1 && named->answer == AnswerKind::kText;
  return "port " + std::to_string(port) + " " + std::string(named->name) +
         (length_byte ? " length" : "");
}

std::vector<std::uint8_t> EncodeJournal(const Journal& journal) {
  std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
  AppendInteger(out, journal.entries.size(), kCountBytes);
  for (const JournalEntry& entry : journal.entries) {
    AppendInteger(out, static_cast<std::uint32_t>(entry.position), kPositionBytes);
    AppendInteger(out, entry.old_bytes.size(), kWidthBytes);
    out.insert(out.end(), entry.old_bytes.begin(), entry.old_bytes.end());
    out.insert(out.end(), entry.new_bytes.begin(), entry.new_bytes.end());
  }
  AppendInteger(out, Checksum(out), kChecksumBytes);
  return out;
}

// A crash can leave a file's size on the disk without some of its bytes, which then read as
// zeros: the beginning of a journal followed by zeros is torn too, and so is a journal whose
// first bytes were lost, with zeros in place of some or all of its magic word (a write of it that
// reached the disk in part, its first sector not among them). Its run had written no field yet.
DecodedJournal DecodeJournal(std::span<const std::uint8_t> bytes) {
  DecodedJournal decoded;
  decoded.shape = Parse(bytes, decoded.journal);
  if (decoded.shape == JournalShape::kWhole) {
    return decoded;
  }
  if (LostSomeOfTheMagicWord(bytes)) {
    return {JournalShape::kTorn, {}};
  }
  const auto last =
      std::find_if(bytes.rbegin(), bytes.rend(), [](std::uint8_t b) { return b != 0; });
  const std::span<const std::uint8_t> before_zeros =
      bytes.first(static_cast<std::size_t>(bytes.rend() - last));
  Journal ignored;
  const bool torn = Parse(before_zeros, ignored) == JournalShape::kTorn;
  return {torn ? JournalShape::kTorn : JournalShape::kNotAJournal, {}};
}

// The journal of dockward-ports 1.0, left by a run of it that was cut short: "DWJRNL01", the
// data file's volume and index (8 bytes each), the count, each field's position, width and old
// bytes, the checksum. It is whole or it is none of that program's: that program's journal went
// to the disk only whole.
std::optional<EarlierJournal> DecodeEarlierJournal(std::span<const std::uint8_t> bytes) {
  constexpr std::string_view kEarlierMagic = "DWJRNL01";
  constexpr std::size_t kIdentityHalfBytes = 8;
  if (bytes.size() < kEarlierMagic.size() + kChecksumBytes ||
      !std::equal(kEarlierMagic.begin(), kEarlierMagic.end(), bytes.begin())) {
    return std::nullopt;
  }
  const std::span<const std::uint8_t> body = bytes.first(bytes.size() - kChecksumBytes);
  if (JournalReader(bytes.last(kChecksumBytes)).Integer(kChecksumBytes) != Checksum(body)) {
    return std::nullopt;
  }
  JournalReader reader(body.subspan(kEarlierMagic.size()));
  EarlierJournal journal;
  const std::optional<std::uint64_t> volume = reader.Integer(kIdentityHalfBytes);
  const std::optional<std::uint64_t> index = reader.Integer(kIdentityHalfBytes);
  const std::optional<std::uint64_t> count = reader.Integer(kCountBytes);
  if (!count || *count > kMostEntries) {
    return std::nullopt;
  }
  journal.identity = {*volume, *index};
  std::uint64_t last_position = 0;
  for (std::uint64_t i = 0; i < *count; ++i) {
    const std::optional<std::uint64_t> position = reader.Integer(kPositionBytes);
    const std::optional<std::uint64_t> width =
        position ? reader.Integer(kWidthBytes) : std::nullopt;
    if (!width || !IsWrittenSpotAfter(*position, *width, last_position)) {
      return std::nullopt;
    }
    last_position = *position;
    const auto old_bytes = reader.Bytes(static_cast<std::size_t>(*width));
    if (!old_bytes) {
      return std::nullopt;
    }
    journal.entries.push_back({static_cast<std::int32_t>(*position),
                               std::vector<std::uint8_t>(old_bytes->begin(), old_bytes->end()),
                               {}});
  }
  if (reader.Left() != 0) {
    return std::nullopt;
  }
  return journal;
}

FoundJournal ReadJournalFile(FileSystem& files, const std::string& name) {
  const OpenedRegularFile found = files.OpenRegularForReading(name);
  if (found.opened.Failed()) {
    const int number = files.Failure(found.opened.error, FileOperation::kOpen).error_number;
    if (number == errors::kFileNotFound) {
      return {};
    }
    RaiseError(number, name + " can't be read: " + NumberedErrorText(number));
  }
  if (found.kind != FileKind::kRegular) {
    return {found.kind, {}};
  }
  const int handle = static_cast<int>(found.opened.value);
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, kReadPiece> piece{};
  while (bytes.size() <= kLargestJournal) {
    const SysResult read = files.ReadAt(handle, piece, static_cast<std::int64_t>(bytes.size()));
    if (read.Failed()) {
      files.Close(handle);
      const int number = files.Failure(read.error, FileOperation::kRead).error_number;
      RaiseError(number, name + " can't be read: " + NumberedErrorText(number));
    }
    if (read.value == 0) {
      break;
    }
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + read.value);
  }
  files.Close(handle);
  return {FileKind::kRegular, std::move(bytes)};
}

bool JournalExists(FileSystem& files, const std::string& name) {
  const OpenedRegularFile found = files.OpenRegularForReading(name);
  if (found.kind == FileKind::kRegular) {
    files.Close(static_cast<int>(found.opened.value));
  }
  return found.kind != FileKind::kNothing ||
         (found.opened.Failed() &&
          files.Failure(found.opened.error, FileOperation::kOpen).error_number !=
              errors::kFileNotFound);
}

std::string KindText(FileKind kind) {
  switch (kind) {
  case FileKind::kSymlink:
    return "a symlink";
  case FileKind::kFifo:
    return "a FIFO";
  case FileKind::kDirectory:
    return "a directory";
  case FileKind::kDevice:
    return "a device";
  case FileKind::kRegular:
    return "a file";
  case FileKind::kNothing:
  case FileKind::kOther:
    break;
  }
  return "no regular file";
}

void WriteJournalFile(FileSystem& files, const std::string& name,
                      std::span<const std::uint8_t> bytes) {
  const SysResult created = files.CreateExclusive(name);
  if (created.Failed()) {
    const int number = files.Failure(created.error, FileOperation::kOpen).error_number;
    RaiseError(errors::kPathFileAccess,
               name + " can't be created: " + NumberedErrorText(number) + "; nothing written");
  }
  const int handle = static_cast<int>(created.value);
  int number = WriteWholeFile(files, handle, bytes);
  files.Close(handle);
  if (number == 0) {
    number = FlushDirectoryOf(files, name);
  }
  if (number != 0) {
    files.Remove(name);
    RaiseError(number, name + ": " + NumberedErrorText(number) + "; nothing written");
  }
}

int RemoveJournalEntry(FileSystem& files, const std::string& name) {
  const SysResult removed = files.Remove(name);
  return removed.Failed() ? files.Failure(removed.error, FileOperation::kWrite).error_number : 0;
}

int FlushDirectoryOf(FileSystem& files, const std::string& name) {
  const SysResult flushed = files.FlushDirectory(name);
  return flushed.Failed() ? files.Failure(flushed.error, FileOperation::kFlush).error_number : 0;
}

int RemoveJournalFile(FileSystem& files, const std::string& name) {
  const int number = RemoveJournalEntry(files, name);
  return number != 0 ? number : FlushDirectoryOf(files, name);
}

} // namespace dockward::ports
